#include "platform/ui/application.h"

#include <QPointer>
#include <QWidget>

namespace ui {

namespace {
QPointer<QWidget>& application() {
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
        delete w;
    }
}

void FreeApplication() { delete application().data(); }

}  // namespace ui
