// The sizes a data grid's headers measure their sections by, kept per text.
#pragma once

#include "platform/ui/kept_by_text.h"

#include <QEvent>
#include <QSignalBlocker>
#include <QFont>
#include <QHeaderView>
#include <QStyleOption>
#include <functional>

namespace ui {

// Qt measures every section of a header again for the header's size after
// each reset of the rows (the size is asked at each layout of the view): a
// section is measured once per text and look, the sizes forgotten when the
// header's style or font change.
class SectionSizes {
public:
    // `option` as the header's initStyleOption fills it; `measure` is Qt's own.
    QSize of(const QHeaderView& header, const QStyleOptionHeader& option, const QString& text,
             const std::function<QSize()>& measure) {
        const Look look{header.style(),
                        int(option.state),
                        int(option.direction),
                        int(header.orientation()),
                        int(header.defaultAlignment()),
                        header.isSortIndicatorShown(),
                        header.font()};
        QHash<QString, QSize>& sizes = kept_.of(look);
        if (const auto it = sizes.constFind(text); it != sizes.constEnd()) return *it;
        ++measured_;
        return KeptByText<Look, QSize>::make(sizes, text, measure());
    }

    // Called with each event of the header.
    void heard(const QEvent& e) {
        if (e.type() == QEvent::StyleChange || e.type() == QEvent::FontChange) kept_ = {};
    }

    // Sections measured since the header was made.
    int Measured() const { return measured_; }

private:
    // Compared member by member in this order: the font, dearest, last.
    struct Look {
        const QStyle* style;
        int state;
        int direction;
        int orientation;
        int alignment;
        bool sortIndicator;
        QFont font;

        bool operator==(const Look&) const = default;
    };

    KeptByText<Look, QSize> kept_;
    int measured_ = 0;
};

// A header of a view whose sections, over the view's own model, are measured
// once per text and look.
class SizedHeader : public QHeaderView {
public:
    SizedHeader(Qt::Orientation orientation, QAbstractItemView& view) : QHeaderView(orientation, &view), view_(view) {}

    const SectionSizes& Sizes() const { return sizes_; }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override {
        const QAbstractItemModel* m = model();
        if (!m || m != view_.model() || logicalIndex < 0 || logicalIndex >= count())
            return QHeaderView::sectionSizeFromContents(logicalIndex);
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

    // Qt's header asks its view to lay itself out when it hides, also when the
    // view hides with it: nothing of that is seen, and the view is laid out
    // again as the header shows.
    bool viewportEvent(QEvent* e) override {
        if (e->type() != QEvent::Hide || view_.isVisible()) return QHeaderView::viewportEvent(e);
        const QSignalBlocker quiet(this);
        return QHeaderView::viewportEvent(e);
    }

private:
    QAbstractItemView& view_;
    mutable SectionSizes sizes_;
};

}  // namespace ui
