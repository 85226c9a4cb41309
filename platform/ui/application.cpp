/*
 * Keeps one hidden parent widget per library, made on first request, and tears down its child
 * windows and then the widget itself at library exit.
 */
#include "platform/ui/application.h"

#include "platform/ui/guard.h"

#include <QPointer>
#include <QWidget>

namespace ui {

namespace {
QPointer<QWidget>& application() {
    // A QPointer, so deleting the widget elsewhere resets it to null and the next Application call
    // makes a new one.
    static QPointer<QWidget> app;
    return app;
}
}  // namespace

QWidget* Application(const QString& name) {
    if (!application()) {
        auto* app = new QWidget;
        app->setObjectName(name);
        application() = app;
    }
    return application();
}

void CloseApplicationWindows() {
    QWidget* app = application();
    if (!app) return;
    const auto windows = app->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : windows) {
        w->close();
        if (!HandlerRunning()) {
            delete w;
            continue;
        }
        // called from inside a handler: the window outlives it, off the application object
        w->setParent(nullptr);
        FreeAfterHandlers(w);
    }
}

void FreeApplication() { delete application().data(); }

}  // namespace ui
