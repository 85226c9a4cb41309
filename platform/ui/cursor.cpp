#include "platform/ui/cursor.h"

#include "platform/data/engine.h"

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

namespace ui {

HourGlass::HourGlass() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

HourGlass::~HourGlass() {
    QGuiApplication::restoreOverrideCursor();
}

void ShowHourGlassWhileWaitingToWrite() {
    data::setWriteWaitNotice([](bool waiting) {
        // the cursor is the user-interface thread's: a connection of another thread waits without it
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ||
            QThread::currentThread() != QCoreApplication::instance()->thread())
            return;
        if (waiting)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    });
}

}  // namespace ui
