// The data grid's horizontal header, private to the grid.
#pragma once

#include "platform/ui/section_sizes.h"

#include <QSize>
#include <QStringList>
#include <optional>
#include <vector>

namespace ui {

class DBGrid;

// Column titles under a row of band titles.
class BandedHeader : public SizedHeader {
public:
    explicit BandedHeader(DBGrid& grid);

    int bandHeight() const;
    QSize sizeHint() const override;

    // Qt's header repaints itself whole each time the grid's rows are reset,
    // its sections standing as they were: here it is repainted when what it
    // shows is not what it last painted whole.
    void doItemsLayout() override;

protected:
    // A title wider than its column ends in "…": Qt's header cuts it at both sides.
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the header shows besides its looks, which Qt repaints on a change:
    // each section's place, size and title in the order shown, the bands over them.
    struct Shown {
        QSize size;
        int offset = 0;
        std::vector<int> sections;  // logical index, position, size, hidden, band: five a section
        QStringList captions;

        bool operator==(const Shown&) const = default;
    };

    Shown shown() const;
    void paintBands();

    DBGrid& grid_;
    std::optional<Shown> painted_;  // as the header was last painted whole
};

}  // namespace ui
