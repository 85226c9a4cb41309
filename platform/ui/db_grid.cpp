#include "platform/ui/db_grid.h"

#include "platform/core/format.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/ui/guard.h"
#include "platform/ui/text_recorder.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QHash>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStaticText>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace ui {

namespace {

bool isNumberKind(data::FieldType t) {
    switch (t) {
    case data::FieldType::SByte:
    case data::FieldType::Int16:
    case data::FieldType::Int32:
    case data::FieldType::Int64:
    case data::FieldType::BCD:
    case data::FieldType::FmtBCD:
    case data::FieldType::Float:
        return true;
    default:
        return false;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The model: the query's rows as the view asks for them, read in place. The row
// count is the one last told to the view, so a query changed behind disabled
// controls never shows the view rows it does not know of.

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(DBGrid& grid) : QAbstractTableModel(&grid), grid_(grid) {}

    void reset() {
        beginResetModel();
        rows_ = grid_.DataSet() ? grid_.DataSet()->viewCount() : 0;
        endResetModel();
    }
    // The query shows another number of rows than the view was told of.
    bool rowsChanged() const {
        const data::Query* q = grid_.DataSet();
        return (q ? q->viewCount() : 0) != rows_;
    }
    // A reset when the number of rows changed, else a repaint of the rows.
    void refresh() {
        if (rowsChanged()) return reset();
        if (rows_ > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
    }
    // The same for the current row alone: a change of state, a post or an
    // edited field shows on that row only.
    void refreshCurrent() {
        if (rowsChanged()) return reset();
        const int row = grid_.DataSet() ? grid_.DataSet()->viewCurrent() : -1;
        if (row >= 0 && row < rows_ && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    // Rows the query took in at one place, the rest as the view knows them.
    void insert(int at, int count) {
        if (rows_ + count != (grid_.DataSet() ? grid_.DataSet()->viewCount() : 0)) return reset();
        beginInsertRows({}, at, at + count - 1);
        rows_ += count;
        endInsertRows();
    }
    void columnsChanged() {
        beginResetModel();
        endResetModel();
    }
    void headerChanged(int column) { emit headerDataChanged(Qt::Horizontal, column, column); }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : grid_.ColumnCount();
    }

    QVariant data(const QModelIndex& i, int role) const override {
        if (!shows(i)) return {};
        const GridColumn& c = grid_.Columns(i.column());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            if (c.Kind() == ColumnKind::Check && role == Qt::EditRole) return {};
            return c.Text(i.row());
        case Qt::ToolTipRole:
            return c.Kind() == ColumnKind::Memo ? QVariant(c.Value(i.row()).toString()) : QVariant();
        case Qt::CheckStateRole:
            if (c.Kind() != ColumnKind::Check) return {};
            return c.IsChecked(i.row()) ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(c.Alignment() | Qt::AlignVCenter);
        case Qt::BackgroundRole:
        case Qt::ForegroundRole:
        case Qt::FontRole: return styleRole(style(i.row(), c), role);
        default:
            return {};
        }
    }

    // What of a cell its size depends on, as data() gives it for the display,
    // check state, font and alignment roles: for the rows a fitted column measures.
    struct SizeParts {
        QString text;
        bool check = false;
        bool bold = false;
        int alignment = 0;
    };
    std::optional<SizeParts> sizeParts(const QModelIndex& i) const {
        if (!shows(i)) return std::nullopt;
        const GridColumn& c = grid_.Columns(i.column());
        return SizeParts{c.Text(i.row()), c.Kind() == ColumnKind::Check, style(i.row(), c).bold,
                         int(c.Alignment() | Qt::AlignVCenter)};
    }

    // A delegate asks for a cell's roles together: the cell's style is asked of
    // the grid's hook once for them all.
    void multiData(const QModelIndex& i, QModelRoleDataSpan roles) const override {
        std::optional<CellStyle> s;
        for (QModelRoleData& r : roles) {
            const int role = r.role();
            if (role != Qt::BackgroundRole && role != Qt::ForegroundRole && role != Qt::FontRole) {
                r.setData(data(i, role));
            } else if (!shows(i)) {
                r.clearData();
            } else {
                if (!s) s = style(i.row(), grid_.Columns(i.column()));
                r.setData(styleRole(*s, role));
            }
        }
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || section < 0 || section >= grid_.ColumnCount()) return {};
        if (role == Qt::DisplayRole) return grid_.Columns(section).Caption();
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& i) const override {
        if (!i.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const GridColumn& c = grid_.Columns(i.column());
        if (!grid_.cellEditable(c)) return f;
        return f | (c.Kind() == ColumnKind::Check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
    }

    bool setData(const QModelIndex& i, const QVariant& value, int role) override {
        data::Query* q = grid_.DataSet();
        if (!i.isValid() || !q) return false;
        GridColumn& c = grid_.Columns(i.column());
        const bool check = c.Kind() == ColumnKind::Check;
        if ((check && role != Qt::CheckStateRole) || (!check && role != Qt::EditRole) || !grid_.cellEditable(c))
            return false;
        return Guard([&] {
            if (q->viewCurrent() != i.row()) q->SetRecNo(i.row() + 1);
            data::Field& f = q->FieldByName(c.FieldName());
            q->Edit();
            if (check) {
                f.SetValue(core::Variant(value.toInt() == Qt::Checked ? c.ValueChecked() : c.ValueUnchecked()));
                q->Post();
            } else {
                f.SetText(value.toString());
            }
            if (grid_.OnCellChanged) grid_.OnCellChanged(c);
        });
    }

private:
    bool shows(const QModelIndex& i) const {
        return i.isValid() && grid_.DataSet() && i.row() < grid_.DataSet()->viewCount();
    }

    QVariant styleRole(const CellStyle& s, int role) const {
        if (role == Qt::BackgroundRole) return s.background.isValid() ? QVariant(s.background) : QVariant();
        if (role == Qt::ForegroundRole) return s.foreground.isValid() ? QVariant(s.foreground) : QVariant();
        if (!s.bold) return {};
        QFont f = grid_.font();
        f.setBold(true);
        return f;
    }

    CellStyle style(int row, const GridColumn& c) const {
        CellStyle s;
        s.background = c.Color();
        if (grid_.OnCellStyle) {
            // painting shows no dialog: a failing hook leaves the cell as it is
            try {
                grid_.OnCellStyle(row, c, s);
            } catch (...) {
            }
        }
        return s;
    }

    DBGrid& grid_;
    int rows_ = 0;
};

// ---------------------------------------------------------------------------
// Column titles under a row of band titles.

namespace {

class BandedHeader : public QHeaderView {
public:
    explicit BandedHeader(DBGrid& grid) : QHeaderView(Qt::Horizontal, &grid), grid_(grid) {
        setSectionsClickable(true);
        setHighlightSections(false);
        setTextElideMode(Qt::ElideRight);
    }

    int bandHeight() const { return grid_.BandCount() > 0 ? QHeaderView::sizeHint().height() : 0; }

    QSize sizeHint() const override {
        QSize s = QHeaderView::sizeHint();
        s.setHeight(s.height() + bandHeight());
        return s;
    }

protected:
    // A title wider than its column ends in "…": Qt's header cuts it at both sides.
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        QStyleOptionHeader sized = *option;
        sized.rect = QRect(0, 0, sectionSize(logicalIndex), height() - bandHeight());
        const int room = style()->subElementRect(QStyle::SE_HeaderLabel, &sized, this).width();
        option->text = option->fontMetrics.elidedText(option->text, textElideMode(), room);
    }

    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        QHeaderView::paintSection(painter, rect.adjusted(0, bandHeight(), 0, 0), logicalIndex);
    }

    void paintEvent(QPaintEvent* event) override {
        QHeaderView::paintEvent(event);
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

private:
    DBGrid& grid_;
};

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
            QObject::connect(button, &QAction::triggered, line, [this, column] { grid_.Columns(column).ClickButton(); });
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
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& i) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, i);
        const QWidget* widget = opt.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const bool ours = !opt.text.isEmpty() && !(opt.features & QStyleOptionViewItem::HasDecoration) &&
                          !(opt.state & (QStyle::State_Editing | QStyle::State_HasFocus)) &&
                          (opt.showDecorationSelected || !(opt.state & QStyle::State_Selected)) &&
                          opt.direction == Qt::LeftToRight && !style->inherits("QStyleSheetStyle");
        // as QStyledItemDelegate paints, its option made once
        if (!ours) return style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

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

private:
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
};

}  // namespace

// ---------------------------------------------------------------------------
// Columns

GridColumn::GridColumn(DBGrid& grid, int index, QString fieldName, QString caption)
    : grid_(&grid), index_(index), fieldName_(std::move(fieldName)), caption_(std::move(caption)) {}

// Asked for every cell the grid shows or measures: found by name once per set of fields.
data::Field* GridColumn::Field() const {
    data::Query* q = grid_->DataSet();
    if (!q || !q->Active()) return nullptr;
    if (q != fieldOf_ || q->FieldsGeneration() != fieldsGeneration_) {
        field_ = q->FindField(fieldName_);
        fieldOf_ = q;
        fieldsGeneration_ = q->FieldsGeneration();
    }
    return field_;
}

void GridColumn::changed() {
    grid_->columnChanged(*this);
}

GridColumn& GridColumn::SetCaption(const QString& caption) {
    caption_ = caption;
    changed();
    return *this;
}

int GridColumn::Width() const {
    return grid_->columnWidth(index_);
}

GridColumn& GridColumn::SetWidth(int width) {
    width_ = width;
    changed();
    return *this;
}

GridColumn& GridColumn::SetVisible(bool visible) {
    visible_ = visible;
    changed();
    return *this;
}

Qt::Alignment GridColumn::Alignment() const {
    if (alignment_) return alignment_;
    const data::Field* f = Field();
    if (kind_ == ColumnKind::Check) return Qt::AlignCenter;
    return f && isNumberKind(f->DataType()) ? Qt::AlignRight : Qt::AlignLeft;
}

GridColumn& GridColumn::SetAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    changed();
    return *this;
}

GridColumn& GridColumn::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    changed();
    return *this;
}

GridColumn& GridColumn::SetColor(const QColor& color) {
    color_ = color;
    changed();
    return *this;
}

GridColumn& GridColumn::SetBand(int band) {
    band_ = band;
    changed();
    return *this;
}

GridColumn& GridColumn::AsCheck(const QString& checked, const QString& unchecked, const QString& checkedText,
                                const QString& uncheckedText) {
    kind_ = ColumnKind::Check;
    checked_ = checked;
    unchecked_ = unchecked;
    checkedText_ = checkedText;
    uncheckedText_ = uncheckedText;
    changed();
    return *this;
}

GridColumn& GridColumn::AsMemo() {
    kind_ = ColumnKind::Memo;
    changed();
    return *this;
}

GridColumn& GridColumn::AsButton(std::function<void()> onClick) {
    kind_ = ColumnKind::Button;
    onButton_ = std::move(onClick);
    changed();
    return *this;
}

void GridColumn::ClickButton() const {
    if (onButton_) Guard([&] { onButton_(); });
}

core::Variant GridColumn::Value(int row) const {
    const data::Field* f = Field();
    return f ? f->DataSet().viewValue(row, f->Index()) : core::Variant::Null();
}

bool GridColumn::IsChecked(int row) const {
    return Value(row).toString().trimmed() == checked_;
}

QString GridColumn::Text(int row) const {
    const data::Field* f = Field();
    if (!f) return {};
    if (kind_ == ColumnKind::Check) return IsChecked(row) ? checkedText_ : uncheckedText_;
    QString text = f->displayText(f->DataSet().viewValue(row, f->Index()));
    if (kind_ == ColumnKind::Memo) text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace('\n', ' ');
    return text;
}

// ---------------------------------------------------------------------------
// The grid

DBGrid::DBGrid(const QString& name, QWidget* parent) : QTableView(parent) {
    setObjectName(name);
    setHorizontalHeader(new BandedHeader(*this));
    setItemDelegate(new CellDelegate(*this));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (OnTitleClick && section >= 0 && section < ColumnCount()) Guard([&] { OnTitleClick(Columns(section)); });
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) {
        if (OnDblClick) Guard([&] { OnDblClick(); });
    });
}

DBGrid::~DBGrid() {
    if (source_ && !sourceAlive_.expired()) source_->unsubscribe(subscription_);
}

data::Query* DBGrid::DataSet() const {
    return source_ && !sourceAlive_.expired() ? source_->DataSet() : nullptr;
}

void DBGrid::SetDataSource(data::DataSource* source) {
    if (source_ && !sourceAlive_.expired()) source_->unsubscribe(subscription_);
    source_ = source;
    sourceAlive_ = source ? source->lifetime() : std::weak_ptr<const void>();
    if (!model_) {
        model_ = new GridModel(*this);
        setModel(model_);
        // an editor opens when the user starts editing, not when a cell takes the focus
        setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
        connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& now, const QModelIndex&) {
                    if (now.isValid()) currentRowMoved(now.row());
                });
        // the widths kept hold only while the rows they measured stand as they were
        const auto forget = [this] { fitted_.clear(); };
        connect(model_, &QAbstractItemModel::modelReset, this, forget);
        connect(model_, &QAbstractItemModel::layoutChanged, this, forget);
        connect(model_, &QAbstractItemModel::dataChanged, this, forget);
        connect(model_, &QAbstractItemModel::rowsRemoved, this, forget);
    }
    if (source_) {
        subscription_ = source_->subscribe([this](data::DataEvent e, data::Field*) {
            switch (e) {
            case data::DataEvent::DataSetChange:
                model_->reset();
                applyColumns();
                break;
            case data::DataEvent::RowsAdded: rowsAdded(); break;
            case data::DataEvent::StateChange:
                // a change of state that adds or drops rows (an open, a close, an
                // insert, a cancel, a delete) is told next as a change of the
                // data set: one reset then, where fitted columns measure every row
                if (model_->rowsChanged()) return;
                model_->refreshCurrent();
                break;
            case data::DataEvent::RecordChange:
            case data::DataEvent::FieldChange: model_->refreshCurrent(); break;
            case data::DataEvent::UpdateData:
                commitEditor();
                break;
            case data::DataEvent::Scroll:
                break;
            }
            if (e != data::DataEvent::UpdateData) followDataSet();
            refreshFooter();
        });
    }
    model_->reset();
    applyColumns();
    followDataSet();
    refreshFooter();
}

// Rows came in at one place: the view gains them, and the columns fitted to
// their contents measure those rows alone (once the current row is where the
// caller leaves it, as after an open).
void DBGrid::rowsAdded() {
    const data::Query* q = DataSet();
    const data::Query::Added added = q ? q->lastAdded() : data::Query::Added{};
    const int before = model_->rowCount();
    model_->insert(added.at, added.count);
    if (model_->rowCount() != before + added.count) return applyColumns();  // told whole instead
    const int limit = horizontalHeader()->resizeContentsPrecision();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    fitted_.insert(added.at, added.count, limit, [&](int column, int row) {
        const QModelIndex i = model_->index(row, column);
        return itemDelegateForIndex(i)->sizeHint(option, i).width();
    });
    QMetaObject::invokeMethod(horizontalHeader(), "resizeSections", Qt::QueuedConnection);
}

// Qt's measure of a column, the rows' widths kept: the rows it measures are
// the first `resizeContentsPrecision` of a view at its top, hidden rows
// aside. Any other view, or a hook that styles cells by what it alone knows,
// is measured by Qt whole.
int DBGrid::sizeHintForColumn(int column) const {
    const int limit = horizontalHeader()->resizeContentsPrecision();
    const QHeaderView* rows = verticalHeader();
    if (model() != model_ || !model_ || limit == 0 || OnCellStyle || rows->hiddenSectionCount() > 0 ||
        rows->sectionsMoved() || rows->visualIndexAt(0) > 0)
        return QTableView::sizeHintForColumn(column);
    ensurePolished();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const FittedWidths::Look look{option.font, style()};
    const int count = model_->rowCount();
    if (!fitted_.has(column, count, look)) {
        const int measured = limit < 0 ? count : std::min(count, limit);
        std::vector<int> widths(std::size_t(std::max(0, measured)));
        for (int row = 0; row < measured; ++row) {
            const QModelIndex i = model_->index(row, column);
            widths[std::size_t(row)] = itemDelegateForIndex(i)->sizeHint(option, i).width();
        }
        fitted_.keep(column, count, look, std::move(widths));
    }
    const int hint = fitted_.widest(column);
    return showGrid() ? hint + 1 : hint;
}

// A post is coming while a cell's editor is open: its text goes to the field first.
void DBGrid::commitEditor() {
    if (state() != QAbstractItemView::EditingState) return;
    QWidget* editor = QApplication::focusWidget();
    if (editor && isAncestorOf(editor)) commitData(editor);
}

// The view's current row after the query's, keeping the column.
void DBGrid::followDataSet() {
    data::Query* q = DataSet();
    const int row = q ? q->viewCurrent() : -1;
    if (row < 0 || row >= model_->rowCount()) return;
    if (currentIndex().isValid() && currentIndex().row() == row) return;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    following_ = true;
    setCurrentIndex(model_->index(row, std::max(0, column)));
    following_ = false;
}

// The query's current row after the user's move; a refused post puts the view back.
void DBGrid::currentRowMoved(int row) {
    data::Query* q = DataSet();
    if (following_ || !q || !q->Active() || q->viewCurrent() == row) return;
    // leaving a new row that was never typed into cancels it: the rows below move up one
    const bool dropsNewRow = q->State() == data::DataSetState::Insert && !q->Modified();
    const int target = dropsNewRow && row > q->viewCurrent() ? row - 1 : row;
    Guard([&] { q->SetRecNo(target + 1); });
    followDataSet();
}

GridColumn& DBGrid::AddColumn(const QString& fieldName, const QString& caption) {
    columns_.push_back(std::make_unique<GridColumn>(*this, int(columns_.size()), fieldName, caption));
    if (!model_) SetDataSource(source_);
    model_->columnsChanged();
    applyColumns();
    return *columns_.back();
}

void DBGrid::ClearColumns() {
    if (columns_.empty()) return;
    columns_.clear();
    if (model_) model_->columnsChanged();
    applyColumns();
}

int DBGrid::ColumnCount() const {
    if (model_ || !model()) return int(columns_.size());
    return model()->columnCount();
}

GridColumn& DBGrid::Columns(int index) const {
    return *columns_.at(std::size_t(index));
}

GridColumn* DBGrid::ColumnAt(int index) const {
    return index >= 0 && index < int(columns_.size()) ? columns_[std::size_t(index)].get() : nullptr;
}

GridColumn* DBGrid::ColumnByField(const QString& fieldName) const {
    for (const auto& c : columns_)
        if (c->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return c.get();
    return nullptr;
}

int DBGrid::SelectedIndex() const {
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

// A hidden column is never current: the next shown one is, from the first again after the last.
void DBGrid::SetSelectedIndex(int column) {
    if (!model() || column < 0 || column >= ColumnCount()) return;
    const int n = ColumnCount();
    int target = column;
    for (int k = 0; k < n && isColumnHidden(target); ++k) target = (target + 1) % n;
    if (isColumnHidden(target)) return;
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    setCurrentIndex(model()->index(row, target));
}

int DBGrid::RowCount() const {
    return model() ? model()->rowCount() : 0;
}

int DBGrid::AddBand(const QString& caption) {
    bands_.push_back(caption);
    horizontalHeader()->updateGeometry();
    updateGeometries();
    return int(bands_.size()) - 1;
}

void DBGrid::SetFooterCount(const QString& fieldName, const QString& mask) {
    footerField_ = fieldName;
    footerMask_ = mask;
    if (!footer_) {
        footer_ = new QLabel(this);
        footer_->setObjectName(objectName() + QStringLiteral("Footer"));
        footer_->setFrameShape(QFrame::StyledPanel);
        footer_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        footer_->setContentsMargins(4, 0, 4, 0);
    }
    refreshFooter();
    updateGeometries();
}

QString DBGrid::FooterText() const {
    return footer_ ? footer_->text() : QString();
}

void DBGrid::refreshFooter() {
    if (!footer_) return;
    int filled = 0;
    data::Query* q = DataSet();
    const data::Field* f = q ? q->FindField(footerField_) : nullptr;
    if (f)
        for (int r = 0; r < q->viewCount(); ++r)
            if (!q->viewValue(r, f->Index()).isNullOrEmpty()) ++filled;
    footer_->setText(core::formatFloat(footerMask_, filled));
}

void DBGrid::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    if (model_) model_->refresh();
}

bool DBGrid::cellEditable(const GridColumn& column) const {
    const data::Query* q = DataSet();
    return !readOnly_ && !column.ReadOnly() && q && q->Active() && column.Field();
}

bool DBGrid::WantsTab(bool forward) const {
    if (!TabMovesCells || !currentIndex().isValid()) return false;
    const QModelIndex at = currentIndex();
    const bool lastCell = at.row() == RowCount() - 1 && at.column() == ColumnCount() - 1;
    const bool firstCell = at.row() == 0 && at.column() == 0;
    return forward ? !lastCell : !firstCell;
}

void DBGrid::columnChanged(GridColumn& column) {
    if (!model_) return;
    model_->headerChanged(column.Index());
    model_->refresh();
    applyColumns();
}

void DBGrid::applyColumns() {
    if (!model_) return;
    for (const auto& c : columns_) {
        setColumnHidden(c->Index(), !c->Visible());
        if (c->width_ >= 0) setColumnWidth(c->Index(), c->width_);
    }
    horizontalHeader()->viewport()->update();
}

// Qt's view repaints every row when its window gains or loses the focus. A
// palette that looks the same in an active and an inactive window (the
// default one does) changes no cell, so nothing is repainted then.
bool DBGrid::viewportEvent(QEvent* event) {
    if ((event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) &&
        palette().isEqual(QPalette::Active, QPalette::Inactive))
        return QAbstractScrollArea::viewportEvent(event);  // past the view's own repaint
    return QTableView::viewportEvent(event);
}

// The footer sits under the rows, inside the frame.
void DBGrid::updateGeometries() {
    QTableView::updateGeometries();
    if (laying_) return;
    laying_ = true;
    const int footerHeight = footer_ ? footer_->sizeHint().height() : 0;
    const QMargins m = viewportMargins();
    if (m.bottom() != footerHeight) setViewportMargins(m.left(), m.top(), m.right(), footerHeight);
    if (footer_) {
        const QRect v = viewport()->geometry();
        footer_->setGeometry(v.left(), v.bottom() + 1, v.width(), footerHeight);
    }
    laying_ = false;
}

void DBGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F3) {
        const GridColumn* c = ColumnAt(SelectedIndex());
        if (c && c->Kind() == ColumnKind::Button && cellEditable(*c)) {
            c->ClickButton();
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

}  // namespace ui
