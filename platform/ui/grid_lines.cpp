#include "platform/ui/grid_lines.h"

#include "platform/ui/plain_frame.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <algorithm>

namespace ui {

namespace {

// What the view keeps to itself, read as the view reads it.
struct ViewLook : QTableView {
    static QStyleOptionViewItem of(const QTableView& view) {
        QStyleOptionViewItem option;
        (view.*&ViewLook::initViewItemOption)(&option);
        return option;
    }
    static bool dragging(const QTableView& view) { return (view.*&ViewLook::state)() == DraggingState; }
};

}  // namespace

void GridLines::paint(const QPaintEvent& event, const std::function<void()>& paintView) {
    if (!fills()) return paintView();
    setLineStyle(Qt::NoPen);  // the view draws nothing for a line then, its cells placed as with a grid
    paintView();
    setLineStyle(Qt::SolidLine);
    fillLines(event.region());
}

// The view's style of line switched while it paints: the repaint Qt may ask
// for on a change would come again after each paint.
void GridLines::setLineStyle(Qt::PenStyle style) {
    QWidget* v = view_.viewport();
    const bool held = v->testAttribute(Qt::WA_UpdatesDisabled);
    v->setAttribute(Qt::WA_UpdatesDisabled, true);
    view_.setGridStyle(style);
    v->setAttribute(Qt::WA_UpdatesDisabled, held);
}

// Where the view would draw nothing but its solid lines over its cells, one
// pixel each, untransformed: no span, no drop, no line of the style's own.
bool GridLines::fills() const {
    const QTableView& view = view_;
    if (!view.showGrid() || view.gridStyle() != Qt::SolidLine || !view.isLeftToRight() || ViewLook::dragging(view) ||
        (view.alternatingRowColors() && view.verticalHeader()->sectionsHidden()))
        return false;
    const QStyleOptionViewItem option = ViewLook::of(view);
    if (view.style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, &view)) return false;
    if (qAlpha(QRgb(view.style()->styleHint(QStyle::SH_Table_GridLineColor, &option, &view))) != 255) return false;
    const QPainter probe(view.viewport());
    return PaintsPlainRaster(probe);
}

// The lines as the view draws them, rect by rect of the region: under each
// shown row and right of each shown column, across the rect clipped to the
// rows and columns. A line one pixel long the view's pen puts a pixel aside:
// drawn by that pen.
void GridLines::fillLines(const QRegion& region) {
    const QTableView& view = view_;
    const QHeaderView* rows = view.verticalHeader();
    const QHeaderView* columns = view.horizontalHeader();
    if (columns->count() == 0 || rows->count() == 0 || !view.itemDelegate()) return;
    const QStyleOptionViewItem option = ViewLook::of(view);
    const QColor color =
        QColor::fromRgba(QRgb(view.style()->styleHint(QStyle::SH_Table_GridLineColor, &option, &view)));
    const int lastX = columns->length() - columns->offset() - 1;
    const int lastY = rows->length() - rows->offset() - 1;
    QPainter painter(view.viewport());
    const auto fill = [&](const QRect& line) {
        ++filled_;
        if (line.width() > 1 || line.height() > 1) return painter.fillRect(line, color);
        painter.setPen(QPen(color, 1, Qt::SolidLine));
        painter.drawLine(QLineF(line.topLeft(), line.topLeft()).translated(0.5, 0.5));
    };
    for (QRect dirty : region) {
        dirty.setBottom(std::min(dirty.bottom(), lastY));
        dirty.setRight(std::min(dirty.right(), lastX));
        if (!dirty.isValid()) continue;
        int left = columns->visualIndexAt(dirty.left());
        int right = columns->visualIndexAt(dirty.right());
        if (left == -1) left = 0;
        if (right == -1) right = columns->count() - 1;
        int bottom = rows->visualIndexAt(dirty.bottom());
        if (bottom == -1) bottom = rows->count() - 1;
        const int top = rows->visualIndexAt(dirty.top());
        if (top == -1 || top > bottom) continue;
        while (bottom >= top && rows->isSectionHidden(rows->logicalIndex(bottom))) --bottom;
        for (int v = top; v <= bottom; ++v) {
            const int row = rows->logicalIndex(v);
            if (rows->isSectionHidden(row)) continue;
            fill(QRect(dirty.left(), view.rowViewportPosition(row) + view.rowHeight(row) - 1, dirty.width(), 1));
        }
        for (int h = left; h <= right; ++h) {
            const int column = columns->logicalIndex(h);
            if (columns->isSectionHidden(column)) continue;
            fill(QRect(view.columnViewportPosition(column) + view.columnWidth(column) - 1, dirty.top(), 1,
                       dirty.height()));
        }
    }
}

}  // namespace ui
