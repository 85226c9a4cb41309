/*
 * Keeps, per column, the measured width of each row, valid for one row count and one look. keep
 * stores a column's widths, and first drops every column when the count or the look changed. has
 * reports whether a column is still current, and insert measures only the incoming rows and shifts
 * the rest.
 */
#include "platform/ui/fitted_widths.h"

#include <algorithm>

namespace ui {

void FittedWidths::clear() {
    widths_.clear();
    kept_.clear();
    rows_ = -1;
}

bool FittedWidths::has(int column, int rows, const Look& look) const {
    return column >= 0 && column < int(kept_.size()) && kept_[std::size_t(column)] && rows == rows_ && look == look_;
}

int FittedWidths::widest(int column) const {
    const std::vector<int>& w = widths_.at(std::size_t(column));
    return w.empty() ? 0 : std::max(0, *std::max_element(w.begin(), w.end()));
}

void FittedWidths::keep(int column, int rows, const Look& look, std::vector<int> widths) {
    if (rows != rows_ || !(look == look_)) {
        clear();
        rows_ = rows;
        look_ = look;
    }
    if (column >= int(widths_.size())) {
        widths_.resize(std::size_t(column) + 1);
        kept_.resize(std::size_t(column) + 1, false);
    }
    widths_[std::size_t(column)] = std::move(widths);
    kept_[std::size_t(column)] = true;
}

void FittedWidths::insert(int at, int count, int limit, const std::function<int(int, int)>& measure) {
    // A bad position, or nothing kept yet, leaves nothing to patch, so everything is dropped and
    // measured again whole.
    if (rows_ < 0 || at < 0 || at > rows_ || count <= 0) return clear();
    // Example: limit 5, at 3 and count 4 give end 5, so only rows 3 and 4 are measured.
    const int end = limit < 0 ? at + count : std::min(at + count, limit);
    for (std::size_t c = 0; c < widths_.size(); ++c) {
        if (!kept_[c]) continue;
        std::vector<int>& w = widths_[c];
        // the rows before `at` are all kept, or the window is full before it
        if (at > int(w.size())) continue;
        std::vector<int> added;
        for (int row = at; row < end; ++row) added.push_back(measure(int(c), row));
        w.insert(w.begin() + at, added.begin(), added.end());
        if (limit >= 0 && int(w.size()) > limit) w.resize(std::size_t(limit));
    }
    rows_ += count;
}

}  // namespace ui
