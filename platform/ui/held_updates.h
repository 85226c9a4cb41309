#pragma once

// The updates of a window's labels, line edits and drop-down boxes held while
// some work changes them in steps: a field emptied and then given back what it
// showed, or a panel turned grey and then back to its colour, is not painted
// again; one that looks different at the end is updated once, as the hold ends.
// A held control is left out of any paint of the window, so the window must not
// paint meanwhile: DeferredPaint holds its paint for as long, and ends the hold
// before a dialog's loop paints it.

#include <QFont>
#include <QMargins>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

namespace ui {

class HeldUpdates {
public:
    explicit HeldUpdates(QWidget* window);
    ~HeldUpdates();
    HeldUpdates(const HeldUpdates&) = delete;
    HeldUpdates& operator=(const HeldUpdates&) = delete;

    // Updates what changed and holds nothing more.
    void release();

    // What a control's paint depends on; `held` false for a control this cannot tell.
    struct Looks {
        bool held = false;
        QPalette palette;
        QFont font;
        QRect geometry;
        QMargins margins;
        QString text, other, sheet;
        qint64 image = 0;
        quintptr style = 0;
        std::array<int, 10> state{};
        std::array<bool, 6> flags{};  // and the window's activeness, kept by the hold
        bool operator==(const Looks&) const = default;
    };
    static Looks looksOf(const QWidget* w);

private:
    void hold(QWidget* parent);

    struct Held {
        QPointer<QWidget> widget;
        QPointer<QWidget> parent;
        Looks looks;
    };
    std::vector<Held> held_;
    QPointer<QWidget> window_;
    bool active_ = false;
};

}  // namespace ui
