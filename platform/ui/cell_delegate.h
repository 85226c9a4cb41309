// The data grid's cell delegate, with the sizes and layouts it keeps per text.
#pragma once

#include "platform/ui/kept_by_text.h"

#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <vector>

namespace ui {

class DBGrid;

// What a cell's size depends on besides its text: a grid whose columns fit
// their contents measures every row again after each refresh (up to a thousand
// of them), and laying the same text out again was most of a refresh. A
// column's rows share one look; each look keeps the sizes of its texts.
// Compared member by member in this order: the font, dearest, last.
struct CellLook {
    int features;
    int alignment;
    QRect rect;
    int elideMode;
    QSize decorationSize;
    int decorationPosition;
    int direction;
    const QStyle* style;
    QFont font;

    bool operator==(const CellLook&) const = default;
};

// The grid's delegate: the editor of a button column is a line edit whose
// trailing button runs the column's click; the size a cell asks for is kept.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(DBGrid& grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& i) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& i) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& i) const override;

    // Cells drawn into images since the delegate was made: a cell shown again
    // as it was is copied from its image.
    int ImagesMade() const { return imagesMade_; }

private:
    // What a cell's pixels depend on when it is drawn over the viewport's own
    // background: besides its text, all a cell of the grid may vary in.
    struct ImageLook {
        qint64 palette;
        QRgb background;
        QRgb cellBrush;
        int brushStyle;
        int state;
        int checkState;
        bool decorationSelected;
        CellLook look;

        bool operator==(const ImageLook&) const = default;
    };

    // A text laid out once, with the width and the whole-pixel height the style measures it by.
    struct LaidOut {
        QStaticText text;
        qreal width;
        int height;
    };

    // A run of text as the style drew it in a cell at the origin.
    struct StyledText {
        QStaticText text;
        QFont font;
        QPointF topLeft;
    };

    void drawCell(QPainter* painter, const QStyleOptionViewItem& opt, const QStyle* style) const;
    const QImage* keptImage(QPainter* painter, const QStyleOptionViewItem& option, const QStyleOptionViewItem& opt,
                            const QStyle* style) const;
    const LaidOut& laidOut(const QString& text, const QFont& font) const;
    bool drawOneLine(QPainter* painter, const QStyleOptionViewItem& opt, const QStyleOptionViewItem& blank,
                     const QStyle* style) const;
    const std::vector<StyledText>& styledTexts(const QStyleOptionViewItem& opt, const QStyle* style) const;

    DBGrid& grid_;
    mutable KeptByText<CellLook, QSize> sizes_;
    mutable KeptByText<QFont, LaidOut> texts_;  // few fonts: the grid's, its bold
    mutable KeptByText<CellLook, std::vector<StyledText>> styled_;
    // a few screens of cells (8 MB), all dropped when full
    static constexpr qint64 kMaxKeptPixels = qint64(1) << 21;
    mutable KeptByText<ImageLook, QImage> images_;
    mutable qint64 keptPixels_ = 0;
    mutable int imagesMade_ = 0;
};

}  // namespace ui
