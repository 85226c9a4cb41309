// The data grid's cell delegate, with the sizes and layouts it keeps per text.
#pragma once

#include "platform/ui/db_grid.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/text_recorder.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QLineEdit>
#include <QPainter>
#include <QStaticText>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QtMath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace ui {

// What a cell's size depends on besides its text: a grid whose columns fit
// their contents measures every row again after each refresh (up to a thousand
// of them), and laying the same text out again was most of a refresh. A
// column's rows share one look; each look keeps the sizes of its texts.
struct CellLook {
    QFont font;
    QRect rect;
    QSize decorationSize;
    int features;
    int decorationPosition;
    int alignment;
    int direction;
    const QStyle* style;
    int elideMode = 0;

    bool operator==(const CellLook& o) const {
        return features == o.features && alignment == o.alignment && rect == o.rect && elideMode == o.elideMode &&
               decorationSize == o.decorationSize && decorationPosition == o.decorationPosition &&
               direction == o.direction && style == o.style && font == o.font;
    }
};

// Values kept per text under a few keys (a cell's look, a font), found by
// comparing, the last one found first: hashing a font costs more than the rest.
// Each key keeps at most kMaxTexts texts, and at most kMaxKeys keys are kept.
template <class Key, class Value>
class KeptByText {
public:
    QHash<QString, Value>& of(const Key& key) {
        if (last_ < all_.size() && all_[last_].first == key) return all_[last_].second;
        for (std::size_t k = 0; k < all_.size(); ++k)
            if (all_[k].first == key) return all_[last_ = k].second;
        if (all_.size() >= kMaxKeys) all_.clear();
        all_.push_back({key, {}});
        last_ = all_.size() - 1;
        return all_.back().second;
    }
    static Value& make(QHash<QString, Value>& texts, const QString& text, Value value) {
        if (texts.size() >= kMaxTexts) texts.clear();
        return *texts.insert(text, std::move(value));
    }

private:
    static constexpr std::size_t kMaxKeys = 64;
    static constexpr qsizetype kMaxTexts = 8192;
    std::vector<std::pair<Key, QHash<QString, Value>>> all_;
    std::size_t last_ = 0;
};

// The grid's delegate: the editor of a button column is a line edit whose
// trailing button runs the column's click; the size a cell asks for is kept.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(DBGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& i) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, i);
        auto* line = qobject_cast<QLineEdit*>(editor);
        const GridColumn* c = i.model() == grid_.model() ? grid_.ColumnAt(i.column()) : nullptr;
        if (line && c && c->Kind() == ColumnKind::Button) {
            auto* button = new QAction(QStringLiteral("..."), line);
            line->addAction(button, QLineEdit::TrailingPosition);
            const int column = i.column();
            QObject::connect(button, &QAction::triggered, line,
                             [this, column] { grid_.Columns(column).ClickButton(); });
        }
        return editor;
    }

    // As QStyledItemDelegate measures it, each distinct text and look measured
    // once. The look holds what its style option takes from the cell for the
    // size (the font, a check box, a display only when given and not null) and
    // the view's own option. The grid's own cells are read without the roles.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& i) const override {
        QString text;
        bool hasText = false, check = false;
        QFont font = option.font;
        int alignment = 0;
        // the grid's model is always its own
        const auto* own = i.model() && i.model() == grid_.model() ? static_cast<const GridModel*>(i.model()) : nullptr;
        if (const auto parts = own ? own->sizeParts(i) : std::nullopt) {
            hasText = true;  // a row the grid shows always has a display, if only an empty one
            text = parts->text;
            check = parts->check;
            if (parts->bold) {
                QFont bold = grid_.font();
                bold.setBold(true);
                font = bold.resolve(option.font);
            }
            alignment = parts->alignment;
        } else {
            QModelRoleData roles[] = {QModelRoleData(Qt::SizeHintRole),   QModelRoleData(Qt::DecorationRole),
                                      QModelRoleData(Qt::DisplayRole),    QModelRoleData(Qt::FontRole),
                                      QModelRoleData(Qt::CheckStateRole), QModelRoleData(Qt::TextAlignmentRole)};
            i.multiData(roles);
            if (roles[0].data().isValid()) return qvariant_cast<QSize>(roles[0].data());
            // an icon is no part of the key: such a cell is measured every time
            if (roles[1].data().isValid()) return QStyledItemDelegate::sizeHint(option, i);
            const auto given = [&roles](int k) { return roles[k].data().isValid() && !roles[k].data().isNull(); };
            hasText = given(2);
            if (hasText) text = displayText(roles[2].data(), option.locale);
            check = given(4);
            if (roles[3].data().isValid()) font = qvariant_cast<QFont>(roles[3].data()).resolve(option.font);
            alignment = roles[5].data().toInt();
        }
        const QWidget* widget = option.widget;
        const CellLook look{std::move(font),
                            option.rect,
                            option.decorationSize,
                            int(option.features) | int(hasText) << 16 | int(check) << 17,
                            int(option.decorationPosition),
                            alignment,
                            int(option.direction),
                            widget ? widget->style() : QApplication::style()};
        QHash<QString, QSize>& sizes = sizes_.of(look);
        if (const auto it = sizes.constFind(text); it != sizes.constEnd()) return *it;
        const QSize size = QStyledItemDelegate::sizeHint(option, i);
        sizes_.make(sizes, text, size);
        return size;
    }

    // As the style paints a cell, its text drawn from a layout kept per text
    // and look: laying every visible cell's text out again at each repaint was
    // most of painting a grid. A one-line text that fits is laid out here; any
    // other (wrapped, cut short, of several lines) as the style lays it out,
    // found once by painting the cell on a recorder. A cell with an icon, one
    // edited, the current one or one selected whose highlight follows its
    // text is left to the style whole, and so is every cell under a style
    // sheet: the host may style its application, and a sheet's rules for an
    // item (its colour, font, padding) reach the text only through the style.
    // A cell the view shows again as it was is copied from its kept image.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& i) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, i);
        const QWidget* widget = opt.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const bool ours = !(opt.features & QStyleOptionViewItem::HasDecoration) &&
                          !(opt.state & (QStyle::State_Editing | QStyle::State_HasFocus)) &&
                          (opt.showDecorationSelected || !(opt.state & QStyle::State_Selected)) &&
                          opt.direction == Qt::LeftToRight && !style->inherits("QStyleSheetStyle");
        // as QStyledItemDelegate paints, its option made once
        if (!ours) return style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        if (const QImage* kept = keptImage(painter, option, opt, style))
            return painter->drawImage(opt.rect.topLeft(), *kept);
        drawCell(painter, opt, style);
    }

    // Cells drawn into images since the delegate was made: a cell shown again
    // as it was is copied from its image.
    int ImagesMade() const { return imagesMade_; }

private:
    // The cell as the style paints it, its text from a kept layout.
    void drawCell(QPainter* painter, const QStyleOptionViewItem& opt, const QStyle* style) const {
        const QWidget* widget = opt.widget;
        if (opt.text.isEmpty()) return style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        // the cell without its text: background, check box, selection; of a
        // plain cell Fusion draws nothing, the view having drawn its row
        QStyleOptionViewItem blank = opt;
        blank.text.clear();
        blank.features &= ~QStyleOptionViewItem::HasDisplay;
        const bool nothingUnder = !(opt.state & QStyle::State_Selected) && opt.backgroundBrush.style() == Qt::NoBrush &&
                                  !(opt.features & QStyleOptionViewItem::HasCheckIndicator) &&
                                  style->name() == QLatin1String("fusion");
        if (!nothingUnder) style->drawControl(QStyle::CE_ItemViewItem, &blank, painter, widget);
        QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active)) group = QPalette::Inactive;
        painter->save();
        painter->setPen(
            opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        if (!drawOneLine(painter, opt, blank, style)) {
            painter->setClipRect(opt.rect, Qt::IntersectClip);  // as the style clips its cell
            for (const StyledText& t : styledTexts(opt, style)) {
                painter->setFont(t.font);
                painter->drawStaticText(opt.rect.topLeft() + t.topLeft, t.text);
            }
        }
        painter->restore();
    }

    // What a cell's pixels depend on when it is drawn over the viewport's own
    // background: besides its text, all a cell of the grid may vary in.
    struct ImageLook {
        CellLook look;
        qint64 palette;
        QRgb background;
        QRgb cellBrush;
        int brushStyle;
        int state;
        int checkState;
        bool decorationSelected;

        bool operator==(const ImageLook& o) const {
            return palette == o.palette && background == o.background && cellBrush == o.cellBrush &&
                   brushStyle == o.brushStyle && state == o.state && checkState == o.checkState &&
                   decorationSelected == o.decorationSelected && look == o.look;
        }
    };

    // The cell's image, made the first time: only where the view has filled the
    // cell with one plain colour and nothing else lies under it (no selection,
    // no alternate row), the painter draws on a plain 32-bit surface, and the
    // cell's palette is the view's own; else nullptr, and the cell is drawn.
    // Blending each glyph again was most of painting a grid whose rows repeat.
    const QImage* keptImage(QPainter* painter, const QStyleOptionViewItem& option, const QStyleOptionViewItem& opt,
                            const QStyle* style) const {
        const QWidget* viewport = grid_.viewport();
        if (painter->device() != viewport || !viewport->autoFillBackground() || grid_.alternatingRowColors() ||
            (opt.state & QStyle::State_Selected) || (opt.features & QStyleOptionViewItem::Alternate) ||
            !opt.palette.isCopyOf(option.palette) || opt.rect.isEmpty())
            return nullptr;
        const QPaintDevice* target = painter->paintEngine() ? painter->paintEngine()->paintDevice() : nullptr;
        if (!target || target->devicePixelRatio() != 1 || painter->opacity() != 1 ||
            painter->compositionMode() != QPainter::CompositionMode_SourceOver)
            return nullptr;
        if (target->devType() == QInternal::Image) {
            const QImage::Format f = static_cast<const QImage*>(target)->format();
            if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied) return nullptr;
        } else if (target->devType() != QInternal::Pixmap || target->depth() != 32) {
            return nullptr;
        }
        const QTransform& t = painter->worldTransform();
        if (t.type() > QTransform::TxTranslate || t.dx() != qRound(t.dx()) || t.dy() != qRound(t.dy())) return nullptr;
        const QBrush& fill = viewport->palette().brush(viewport->backgroundRole());
        if (fill.style() != Qt::SolidPattern || !fill.isOpaque()) return nullptr;

        const ImageLook key{
            {opt.font, QRect(QPoint(), opt.rect.size()), opt.decorationSize, int(opt.features),
             int(opt.decorationPosition), int(opt.displayAlignment), int(opt.direction), style, int(opt.textElideMode)},
            option.palette.cacheKey(),
            fill.color().rgba(),
            opt.backgroundBrush.color().rgba(),
            int(opt.backgroundBrush.style()),
            int(opt.state),
            int(opt.checkState),
            opt.showDecorationSelected};
        if (key.brushStyle != Qt::NoBrush && key.brushStyle != Qt::SolidPattern) return nullptr;
        QHash<QString, QImage>& of = images_.of(key);
        if (const auto it = of.constFind(opt.text); it != of.constEnd()) return &*it;

        QImage image(opt.rect.size(), QImage::Format_RGB32);  // opaque: copied, not blended
        image.fill(fill.color());
        {
            QPainter p(&image);
            p.setFont(painter->font());
            p.setPen(painter->pen());
            p.setBrush(painter->brush());
            p.setRenderHints(painter->renderHints());
            QStyleOptionViewItem atOrigin = opt;
            atOrigin.rect.moveTo(0, 0);
            drawCell(&p, atOrigin, style);
        }
        ++imagesMade_;
        keptPixels_ += qint64(image.width()) * image.height();
        if (keptPixels_ > kMaxKeptPixels) {
            images_ = {};
            keptPixels_ = qint64(image.width()) * image.height();
        }
        QHash<QString, QImage>& texts = images_.of(key);
        return &images_.make(texts, opt.text, std::move(image));
    }

    // A text laid out once, with the width and the whole-pixel height the style measures it by.
    struct LaidOut {
        QStaticText text;
        qreal width;
        int height;
    };

    const LaidOut& laidOut(const QString& text, const QFont& font) const {
        QHash<QString, LaidOut>& of = texts_.of(font);
        if (const auto it = of.constFind(text); it != of.constEnd()) return *it;
        QTextLayout layout(text, font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(std::numeric_limits<int>::max() / 256);
        layout.endLayout();
        LaidOut laid{QStaticText(text), line.naturalTextWidth(), qCeil(line.height())};
        laid.text.setTextFormat(Qt::PlainText);
        laid.text.prepare(QTransform(), font);
        return texts_.make(of, text, std::move(laid));
    }

    // A one-line text that fits, placed as the style places it: the text's box
    // (its width in whole pixels and margins, unless the whole cell is
    // highlighted) aligned in the room, the line aligned across the box and its
    // height centred. False for any other text, nothing drawn.
    bool drawOneLine(QPainter* painter, const QStyleOptionViewItem& opt, const QStyleOptionViewItem& blank,
                     const QStyle* style) const {
        if (opt.text.contains(QChar::LineSeparator)) return false;
        const QWidget* widget = opt.widget;
        // the text's room: right of a check box, which stands centred in its margins
        QRect display = opt.rect;
        if (opt.features & QStyleOptionViewItem::HasCheckIndicator) {
            const QRect check = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &blank, widget);
            display.setLeft(opt.rect.left() + 2 * (check.left() - opt.rect.left()) + check.width());
        }
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const LaidOut& text = laidOut(opt.text, opt.font);
        if (text.width > display.width() - 2 * margin) return false;
        const Qt::Alignment align = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
        const QRect box =
            opt.showDecorationSelected
                ? display
                : QStyle::alignedRect(opt.direction, align,
                                      QSize(qCeil(text.width) + 2 * margin, text.height).boundedTo(display.size()),
                                      display);
        const QRect textRect = box.adjusted(margin, 0, -margin, 0);
        qreal x = textRect.x();
        if (align & Qt::AlignRight)
            x += textRect.width() - text.width;
        else if (align & Qt::AlignHCenter)
            x += (textRect.width() - text.width) / 2;
        const QRect line = QStyle::alignedRect(opt.direction, align & Qt::AlignVertical_Mask,
                                               QSize(textRect.width(), text.height), textRect);
        painter->setFont(opt.font);
        painter->drawStaticText(QPointF(x, line.top()), text.text);
        return true;
    }

    // A run of text as the style drew it in a cell at the origin.
    struct StyledText {
        QStaticText text;
        QFont font;
        QPointF topLeft;
    };

    const std::vector<StyledText>& styledTexts(const QStyleOptionViewItem& opt, const QStyle* style) const {
        const CellLook look{opt.font,
                            QRect(QPoint(), opt.rect.size()),
                            opt.decorationSize,
                            int(opt.features),
                            int(opt.decorationPosition),
                            int(opt.displayAlignment),
                            int(opt.direction),
                            style,
                            int(opt.textElideMode)};
        QHash<QString, std::vector<StyledText>>& of = styled_.of(look);
        if (const auto it = of.constFind(opt.text); it != of.constEnd()) return *it;
        QStyleOptionViewItem atOrigin = opt;
        atOrigin.rect.moveTo(0, 0);
        const QWidget* widget = opt.widget;
        TextRecorder recorder(widget ? widget->logicalDpiY() : 96);
        {
            QPainter p(&recorder);
            style->drawControl(QStyle::CE_ItemViewItem, &atOrigin, &p, widget);
        }
        std::vector<StyledText> texts;
        for (const TextRecorder::Text& t : recorder.texts()) {
            StyledText styled{QStaticText(t.text), t.font, t.baseline - QPointF(0, QFontMetricsF(t.font).ascent())};
            styled.text.setTextFormat(Qt::PlainText);
            styled.text.prepare(QTransform(), t.font);
            texts.push_back(std::move(styled));
        }
        return styled_.make(of, opt.text, std::move(texts));
    }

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
