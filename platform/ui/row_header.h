// The data grid's vertical header, private to the grid.
#pragma once

#include "platform/ui/section_sizes.h"

#include <QTableView>

namespace ui {

// Qt's own row header, its rows measured once: the grid's rows have no title,
// so one size serves them all.
class RowHeader : public SizedHeader {
public:
    explicit RowHeader(QTableView& view) : SizedHeader(Qt::Vertical, view) {
        // as the view makes its own
        setSectionsClickable(true);
        setHighlightSections(true);
    }
};

}  // namespace ui
