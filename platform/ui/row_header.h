// The data grid's vertical header, private to the grid.
#pragma once

#include "platform/ui/section_sizes.h"

#include <QHeaderView>

namespace ui {

// Qt's own row header, its rows measured once: the grid's rows have no title,
// so one size serves them all.
class RowHeader : public QHeaderView {
public:
    explicit RowHeader(QTableView& view) : QHeaderView(Qt::Vertical, &view), view_(view) {
        // as the view makes its own
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    const SectionSizes& Sizes() const { return sizes_; }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override {
        const QAbstractItemModel* m = model();
        if (!m || m != view_.model() || logicalIndex < 0) return QHeaderView::sectionSizeFromContents(logicalIndex);
        ensurePolished();
        QStyleOptionHeader option;
        initStyleOption(&option);
        return sizes_.of(*this, option, m->headerData(logicalIndex, orientation()).toString(),
                         [&] { return QHeaderView::sectionSizeFromContents(logicalIndex); });
    }

    bool event(QEvent* e) override {
        sizes_.heard(*e);
        return QHeaderView::event(e);
    }

private:
    QTableView& view_;
    mutable SectionSizes sizes_;
};

}  // namespace ui
