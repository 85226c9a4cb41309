#include "platform/ui/cell_delegate.h"

#include "platform/ui/db_grid.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/text_recorder.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>
#include <QtMath>
#include <limits>
#include <optional>
#include <utility>

namespace ui {

namespace {

// The look of a cell shown by `style` in `rect` with `option`, the view's
// option or the one filled for the cell: the font, the features, the alignment
// and the elide mode are what the caller has of the cell.
CellLook lookOf(const QStyleOptionViewItem& option, const QStyle* style, const QRect& rect, QFont font, int features,
                int alignment, int elideMode) {
    return CellLook{.features = features,
                    .alignment = alignment,
                    .rect = rect,
                    .elideMode = elideMode,
                    .decorationSize = option.decorationSize,
                    .decorationPosition = int(option.decorationPosition),
                    .direction = int(option.direction),
                    .style = style,
                    .font = std::move(font)};
}

// The look of a cell painted at the origin, of the option filled for it.
CellLook paintedLook(const QStyleOptionViewItem& opt, const QStyle* style) {
    return lookOf(opt, style, QRect(QPoint(), opt.rect.size()), opt.font, int(opt.features), int(opt.displayAlignment),
                  int(opt.textElideMode));
}

}  // namespace

CellDelegate::CellDelegate(DBGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {
}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& i) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, i);
    auto* line = qobject_cast<QLineEdit*>(editor);
    const GridColumn* c = i.model() == grid_.model() ? grid_.ColumnAt(i.column()) : nullptr;
    if (line && c && c->Kind() == ColumnKind::Button) {
        auto* button = new QAction(QStringLiteral("..."), line);
        line->addAction(button, QLineEdit::TrailingPosition);
        const int column = i.column();
        QObject::connect(button, &QAction::triggered, line, [this, column] { grid_.Columns(column).ClickButton(); });
    }
    return editor;
}

// As QStyledItemDelegate measures it, each distinct text and look measured
// once. The look holds what its style option takes from the cell for the
// size (the font, a check box, a display only when given and not null) and
// the view's own option. The grid's own cells are read without the roles.
QSize CellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& i) const {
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
    const CellLook look = lookOf(option, widget ? widget->style() : QApplication::style(), option.rect, std::move(font),
                                 int(option.features) | int(hasText) << 16 | int(check) << 17, alignment, 0);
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
void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& i) const {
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

// The cell as the style paints it, its text from a kept layout.
void CellDelegate::drawCell(QPainter* painter, const QStyleOptionViewItem& opt, const QStyle* style) const {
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

// The cell's image, made the first time: only where the view has filled the
// cell with one plain colour and nothing else lies under it (no selection,
// no alternate row), the painter draws on a plain 32-bit surface, and the
// cell's palette is the view's own; else nullptr, and the cell is drawn.
// Blending each glyph again was most of painting a grid whose rows repeat.
const QImage* CellDelegate::keptImage(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QStyleOptionViewItem& opt, const QStyle* style) const {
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

    const ImageLook key{.palette = option.palette.cacheKey(),
                        .background = fill.color().rgba(),
                        .cellBrush = opt.backgroundBrush.color().rgba(),
                        .brushStyle = int(opt.backgroundBrush.style()),
                        .state = int(opt.state),
                        .checkState = int(opt.checkState),
                        .decorationSelected = opt.showDecorationSelected,
                        .look = paintedLook(opt, style)};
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

const CellDelegate::LaidOut& CellDelegate::laidOut(const QString& text, const QFont& font) const {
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
bool CellDelegate::drawOneLine(QPainter* painter, const QStyleOptionViewItem& opt, const QStyleOptionViewItem& blank,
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
    const QRect box = opt.showDecorationSelected
                          ? display
                          : QStyle::alignedRect(
                                opt.direction, align,
                                QSize(qCeil(text.width) + 2 * margin, text.height).boundedTo(display.size()), display);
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

const std::vector<CellDelegate::StyledText>& CellDelegate::styledTexts(const QStyleOptionViewItem& opt,
                                                                       const QStyle* style) const {
    QHash<QString, std::vector<StyledText>>& of = styled_.of(paintedLook(opt, style));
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

}  // namespace ui
