#include "platform/ui/deferred_paint.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace ui {

DeferredPaint::DeferredPaint(QWidget* widget)
    : window_(widget ? widget->window() : nullptr), loopLevel_(QThread::currentThread()->loopLevel()), held_(window_) {
    if (window_) window_->installEventFilter(this);
    // a loop of its own that waits may paint the window before any request reaches it
    if (auto* dispatcher = QThread::currentThread()->eventDispatcher())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (QThread::currentThread()->loopLevel() != loopLevel_) held_.release();
        });
}

DeferredPaint::~DeferredPaint() {
    if (window_) window_->removeEventFilter(this);
}

bool DeferredPaint::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::UpdateRequest) return false;
    // a dialog's own loop paints the window as it stands: the held controls are
    // brought up to date first, or the paint would leave them out
    if (QThread::currentThread()->loopLevel() != loopLevel_) {
        held_.release();
        return false;
    }
    // asked again at once: the window's painter waits for an answer before it asks
    // anew, and a dialog's loop, or the next turn after the hold, must find one
    QCoreApplication::postEvent(window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    return true;
}

}  // namespace ui
