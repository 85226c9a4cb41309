/*
 * Paints the grid's column header with a strip of band titles above the column titles. The strip's
 * height is added to the size hint, each section is painted shifted down by it, and paintBands
 * draws one title across the visible columns of each band. A snapshot of what the header shows is
 * kept after each whole repaint, and a re-layout repaints only when the header differs from it.
 */
#include "platform/ui/banded_header.h"

#include "platform/ui/db_grid.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <climits>

namespace ui {

BandedHeader::BandedHeader(DBGrid& grid) : SizedHeader(Qt::Horizontal, grid), grid_(grid) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setTextElideMode(Qt::ElideRight);
}

int BandedHeader::bandHeight() const {
    // The band strip takes one ordinary header row's height, or nothing when the grid has no
    // bands.
    return grid_.BandCount() > 0 ? QHeaderView::sizeHint().height() : 0;
}

QSize BandedHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    s.setHeight(s.height() + bandHeight());
    return s;
}

void BandedHeader::doItemsLayout() {
    initializeSections();
    updateGeometries();
    if (!painted_ || !(*painted_ == shown())) viewport()->update();
}

void BandedHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const {
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    QStyleOptionHeader sized = *option;
    // Measures the label room within the section's size below the band strip, so the title is
    // elided on the right against the room the style really gives it.
    sized.rect = QRect(0, 0, sectionSize(logicalIndex), height() - bandHeight());
    const int room = style()->subElementRect(QStyle::SE_HeaderLabel, &sized, this).width();
    option->text = option->fontMetrics.elidedText(option->text, textElideMode(), room);
}

void BandedHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    QHeaderView::paintSection(painter, rect.adjusted(0, bandHeight(), 0, 0), logicalIndex);
}

void BandedHeader::paintEvent(QPaintEvent* event) {
    QHeaderView::paintEvent(event);
    paintBands();
    // Only a paint covering the whole viewport counts as a whole painting; a partial paint while
    // the header differs drops the snapshot, so the next layout repaints.
    if (event->region().contains(viewport()->rect()))
        painted_ = shown();
    else if (painted_ && !(*painted_ == shown())) {
        painted_.reset();
    }
}

BandedHeader::Shown BandedHeader::shown() const {
    Shown s{viewport()->size(), offset(), {}, {}};
    const QAbstractItemModel* m = model();
    for (int v = 0; v < count(); ++v) {
        const int c = logicalIndex(v);
        // Sections past the grid's column list get band -1.
        const int band = c < grid_.ColumnCount() ? grid_.Columns(c).Band() : -1;
        s.sections.insert(s.sections.end(),
                          {c, sectionViewportPosition(c), sectionSize(c), int(isSectionHidden(c)), band});
        s.captions << (m ? m->headerData(c, orientation()).toString() : QString());
    }
    for (int b = 0; b < grid_.BandCount(); ++b) s.captions << grid_.BandCaption(b);
    return s;
}

void BandedHeader::paintBands() {
    const int h = bandHeight();
    if (h == 0) return;
    QPainter p(viewport());
    QFont bold = font();
    bold.setBold(true);
    for (int b = 0; b < grid_.BandCount(); ++b) {
        int left = INT_MAX, right = INT_MIN;
        for (int c = 0; c < grid_.ColumnCount(); ++c) {
            if (grid_.Columns(c).Band() != b || isSectionHidden(c)) continue;
            left = std::min(left, sectionViewportPosition(c));
            right = std::max(right, sectionViewportPosition(c) + sectionSize(c));
        }
        // A band with no visible columns keeps left at INT_MAX and is skipped.
        if (left >= right) continue;
        QStyleOptionHeaderV2 opt;
        initStyleOption(&opt);
        opt.textElideMode = textElideMode();
        opt.fontMetrics = QFontMetrics(bold);  // cut by the font it is drawn in
        opt.rect = QRect(left, 0, right - left, h);
        opt.section = b;
        opt.text = grid_.BandCaption(b);
        opt.textAlignment = Qt::AlignCenter;
        p.setFont(bold);
        style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
        style()->drawControl(QStyle::CE_HeaderLabel, &opt, &p, this);
    }
}

}  // namespace ui
