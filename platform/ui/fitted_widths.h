#pragma once

#include <QFont>
#include <functional>
#include <vector>

class QStyle;

namespace ui {

// The widths a view's columns fitted to their contents asked of their rows,
// one per row that a fit measures (the first `limit` rows of a view at its
// top), kept so that rows coming in are measured alone and a column's width is
// still the widest of the same rows. Kept for one number of rows and one look:
// anything else, or a column never measured, is measured again whole.
class FittedWidths {
public:
    // Compared member by member in this order: the font, dearest, last.
    struct Look {
        const QStyle* style = nullptr;
        QFont font;
        bool operator==(const Look&) const = default;
    };

    void clear();
    bool has(int column, int rows, const Look& look) const;
    // The widest kept of `column`, 0 without rows.
    int widest(int column) const;
    void keep(int column, int rows, const Look& look, std::vector<int> widths);
    // `count` rows came in before row `at`: a column kept takes the widths of
    // those within the first `limit` (-1: no limit), the rows pushed past it
    // leave. `measure(column, row)` measures a row that came in.
    void insert(int at, int count, int limit, const std::function<int(int column, int row)>& measure);

private:
    std::vector<std::vector<int>> widths_;
    std::vector<bool> kept_;
    int rows_ = -1;
    Look look_;
};

}  // namespace ui
