#pragma once

// A window's repaint held back while some work changes it in steps: the
// messages processed meanwhile (another port's readings, keys, timers) still
// run, but the window paints once, at the next turn of the event loop after the
// hold ends, so no widget is painted in a state the work is about to change.
// A modal dialog opened meanwhile runs a loop of its own: there the window
// paints as usual, so it is never left stale behind the dialog. Its labels,
// line edits and drop-down boxes are updated only where they end up looking
// different (HeldUpdates).

#include "platform/ui/held_updates.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace ui {

class DeferredPaint : public QObject {
public:
    explicit DeferredPaint(QWidget* widget);
    ~DeferredPaint() override;
    DeferredPaint(const DeferredPaint&) = delete;
    DeferredPaint& operator=(const DeferredPaint&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    int loopLevel_ = 0;  // the event loop the hold was taken in
    HeldUpdates held_;
};

}  // namespace ui
