#include "platform/ui/guard.h"

#include "platform/core/exception.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace ui {

namespace {
ExceptionHandler& handlerSlot() {
    static ExceptionHandler handler;
    return handler;
}

void showException(const std::exception& e) {
    dialogs().MessageBox(core::exceptionText(e), QGuiApplication::applicationDisplayName(), MsgIcon::Error,
                         MsgButtons::Ok);
}
}  // namespace

bool Guard(const std::function<void()>& handler) noexcept {
    try {
        if (handler) handler();
        return true;
    } catch (const core::Abort&) {
    } catch (const std::exception& e) {
        HandleException(e);
    } catch (...) {
        HandleException(core::Exception("Erro desconhecido"));
    }
    return false;
}

ExceptionHandler SetExceptionHandler(ExceptionHandler handler) {
    ExceptionHandler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

void HandleException(const std::exception& e) noexcept {
    // a failing handler must not take the event loop down with it
    try {
        if (handlerSlot())
            handlerSlot()(e);
        else
            showException(e);
    } catch (...) {
    }
}

void ProcessMessages() {
    QCoreApplication::processEvents();
}

}  // namespace ui
