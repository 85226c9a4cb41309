#pragma once

// Whether a person can reach a control of a window: whole in the part of the
// window the controls show in, uncut by its containers, and on the screen's
// available area, after dragging the window's scroll bars as needed. The test
// programs run offscreen on a workstation's screen with a small one to its
// right (support/screens.json).

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>

#include <vector>

namespace testsupport {

inline QScreen* ScreenNamed(const char* name) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == QLatin1String(name)) return s;
    return nullptr;
}

// The window's own scroll bar of that direction, or nullptr.
inline QScrollBar* WindowScrollBar(QWidget& window, Qt::Orientation orientation) {
    for (QScrollBar* b : window.findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
        if (b->orientation() == orientation) return b;
    return nullptr;
}

inline bool Shown(const QScrollBar* b) {
    return b && b->isVisibleTo(b->parentWidget());
}

// The part of the window the controls show in, on the screen.
inline QRect ViewOnScreen(QWidget& window) {
    QScrollBar* across = WindowScrollBar(window, Qt::Horizontal);
    QScrollBar* down = WindowScrollBar(window, Qt::Vertical);
    const QSize view(Shown(down) ? down->x() : window.width(), Shown(across) ? across->y() : window.height());
    return QRect(window.mapToGlobal(QPoint()), view);
}

// Whole inside each of its containers, so none cuts it.
inline bool Uncut(const QWidget* control) {
    for (const QWidget* p = control->parentWidget(); p; p = p->parentWidget()) {
        if (!p->rect().contains(QRect(control->mapTo(p, QPoint()), control->size()))) return false;
        if (p->isWindow()) break;
    }
    return true;
}

inline bool InReach(QWidget& window, const QWidget* control, const QRect& area) {
    const QRect at(control->mapToGlobal(QPoint()), control->size());
    return ViewOnScreen(window).contains(at) && area.contains(at) && Uncut(control);
}

// Drags the window's bars over their ranges, in steps of 10 pixels, until the control is in reach.
inline bool Reachable(QWidget& window, const QWidget* control, const QRect& area) {
    QScrollBar* across = WindowScrollBar(window, Qt::Horizontal);
    QScrollBar* down = WindowScrollBar(window, Qt::Vertical);
    auto positions = [](QScrollBar* b) {
        std::vector<int> at{0};
        if (!Shown(b)) return at;
        for (int v = 10; v < b->maximum(); v += 10) at.push_back(v);
        at.push_back(b->maximum());
        return at;
    };
    for (int x : positions(across))
        for (int y : positions(down)) {
            if (Shown(across)) across->setValue(x);
            if (Shown(down)) down->setValue(y);
            if (InReach(window, control, area)) return true;
        }
    return false;
}

// Shown on that screen: placed on it first, as the window system would.
inline void ShowOn(QWidget& window, QScreen* screen) {
    window.move(screen->geometry().topLeft() + QPoint(10, 10));
    window.show();
}

}  // namespace testsupport
