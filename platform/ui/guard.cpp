#include "platform/ui/guard.h"

#include "platform/core/exception.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScopeGuard>
#include <vector>

namespace ui {

namespace {
ExceptionHandler& handlerSlot() {
    static ExceptionHandler handler;
    return handler;
}

// Handlers nest (a handler processes pending messages, a modal dialog runs its
// loop inside one), so one depth for the thread: a form freed at any depth
// waits for the outermost handler, whichever form that one belongs to.
int& handlerDepth() {
    static int depth = 0;
    return depth;
}

std::vector<QPointer<QObject>>& freedAfterHandlers() {
    static std::vector<QPointer<QObject>> objects;
    return objects;
}

void freePending() {
    auto objects = std::move(freedAfterHandlers());
    freedAfterHandlers().clear();
    // later, not now: the code that called the outermost handler may still use its form
    for (const QPointer<QObject>& o : objects)
        if (o) o->deleteLater();
}

void showException(const std::exception& e) {
    dialogs().MessageBox(core::exceptionText(e), QGuiApplication::applicationDisplayName(), MsgIcon::Error,
                         MsgButtons::Ok);
}

void showFailureOfHandler(const std::exception& e) noexcept {
    try {
        showException(e);
    } catch (...) {
        // no box can be shown: nothing is left to tell it with
    }
}
}  // namespace

bool Guard(const std::function<void()>& handler) noexcept {
    ++handlerDepth();
    const auto leave = qScopeGuard([] {
        if (--handlerDepth() == 0) freePending();
    });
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
    // a failing handler must not take the event loop down with it, but what it
    // raised is shown as any failure the library did not handle
    try {
        if (handlerSlot())
            handlerSlot()(e);
        else
            showException(e);
    } catch (const core::Abort&) {
    } catch (const std::exception& failure) {
        showFailureOfHandler(failure);
    } catch (...) {
        showFailureOfHandler(core::Exception("Erro desconhecido"));
    }
}

void ProcessMessages() {
    QCoreApplication::processEvents();
}

bool HandlerRunning() { return handlerDepth() > 0; }

void FreeAfterHandlers(QObject* object) {
    if (!object) return;
    if (HandlerRunning())
        freedAfterHandlers().emplace_back(object);
    else
        object->deleteLater();
}

}  // namespace ui
