#pragma once

#include <Qt>
#include <functional>

class QPaintEvent;
class QRegion;
class QTableView;

namespace ui {

// Qt's view strokes each grid line pixel by pixel, most of a repaint of a
// list. A solid, opaque line of one pixel on a plain raster surface is the same
// pixels as a rectangle one pixel wide, filled at once: the view paints its
// cells with its lines put out of sight, and the lines are filled after.
class GridLines {
public:
    explicit GridLines(QTableView& view) : view_(view) {}

    // `event` painted by `paintView`, the view's own paint, with the lines filled where they can be.
    void paint(const QPaintEvent& event, const std::function<void()>& paintView);
    // The lines filled since the view was made, as the view would draw them.
    int filled() const { return filled_; }

private:
    bool fills() const;
    void setLineStyle(Qt::PenStyle style);
    void fillLines(const QRegion& region);

    QTableView& view_;
    int filled_ = 0;
};

}  // namespace ui
