#include "platform/ui/cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace ui {

HourGlass::HourGlass() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

HourGlass::~HourGlass() {
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace ui
