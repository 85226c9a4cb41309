#include "platform/ui/deferred_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace ui {

DeferredPaint::DeferredPaint(QWidget* widget)
    : window_(widget ? widget->window() : nullptr), loopLevel_(QThread::currentThread()->loopLevel()) {
    if (window_) window_->installEventFilter(this);
}

DeferredPaint::~DeferredPaint() {
    if (window_) window_->removeEventFilter(this);
}

bool DeferredPaint::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::UpdateRequest) return false;
    if (QThread::currentThread()->loopLevel() != loopLevel_) return false;  // a dialog's own loop
    // asked again at once: the window's painter waits for an answer before it asks
    // anew, and a dialog's loop, or the next turn after the hold, must find one
    QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    return true;
}

}  // namespace ui
