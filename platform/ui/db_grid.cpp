#include "platform/ui/db_grid.h"

#include "platform/core/format.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/ui/banded_header.h"
#include "platform/ui/cell_delegate.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/guard.h"
#include "platform/ui/plain_frame.h"
#include "platform/ui/row_header.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <algorithm>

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

// Each change resets the header and every row: a value set again, as a screen
// does after each search, changes nothing and costs nothing.
void GridColumn::changed() {
    grid_->columnChanged(*this);
}

GridColumn& GridColumn::SetCaption(const QString& caption) {
    if (caption_ == caption) return *this;
    caption_ = caption;
    changed();
    return *this;
}

int GridColumn::Width() const {
    return grid_->columnWidth(index_);
}

GridColumn& GridColumn::SetWidth(int width) {
    if (width_ == width) return *this;
    width_ = width;
    changed();
    return *this;
}

GridColumn& GridColumn::SetVisible(bool visible) {
    if (visible_ == visible) return *this;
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
    if (alignment_ == alignment) return *this;
    alignment_ = alignment;
    changed();
    return *this;
}

GridColumn& GridColumn::SetReadOnly(bool readOnly) {
    if (readOnly_ == readOnly) return *this;
    readOnly_ = readOnly;
    changed();
    return *this;
}

GridColumn& GridColumn::SetColor(const QColor& color) {
    if (color_ == color) return *this;
    color_ = color;
    changed();
    return *this;
}

GridColumn& GridColumn::SetBand(int band) {
    if (band_ == band) return *this;
    band_ = band;
    changed();
    return *this;
}

GridColumn& GridColumn::AsCheck(const QString& checked, const QString& unchecked, const QString& checkedText,
                                const QString& uncheckedText) {
    if (kind_ == ColumnKind::Check && checked_ == checked && unchecked_ == unchecked && checkedText_ == checkedText &&
        uncheckedText_ == uncheckedText)
        return *this;
    kind_ = ColumnKind::Check;
    checked_ = checked;
    unchecked_ = unchecked;
    checkedText_ = checkedText;
    uncheckedText_ = uncheckedText;
    changed();
    return *this;
}

GridColumn& GridColumn::AsMemo() {
    if (kind_ == ColumnKind::Memo) return *this;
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
    setVerticalHeader(new RowHeader(*this));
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
    const FittedWidths::Look look{style(), option.font};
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
    headerChanged();
    return *columns_.back();
}

void DBGrid::ClearColumns() {
    if (columns_.empty()) return;
    columns_.clear();
    if (model_) model_->columnsChanged();
    applyColumns();
    headerChanged();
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
    headerChanged();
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
    if (readOnly == readOnly_) return;  // set again it would repaint every row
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
    headerChanged();
}

void DBGrid::applyColumns() {
    if (!model_) return;
    for (const auto& c : columns_) {
        setColumnHidden(c->Index(), !c->Visible());
        if (c->width_ >= 0) setColumnWidth(c->Index(), c->width_);
    }
}

// A column's title or band changed: the bands span the columns, so the header is repainted whole.
void DBGrid::headerChanged() {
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

bool DBGrid::event(QEvent* event) {
    if (event->type() == QEvent::Paint && fillFrame()) return true;
    return QTableView::event(event);
}

// The grid's frame filled as plain frames are. With both scroll bars the
// corner between them is painted as Qt's scroll area does; a widget of its
// own there is Qt's to lay out, and the frame too.
bool DBGrid::fillFrame() {
    if (cornerWidget()) return false;
    QPainter painter(this);
    const QWidget* across = horizontalScrollBar()->isVisible() ? horizontalScrollBar()->parentWidget() : nullptr;
    const QWidget* down = verticalScrollBar()->isVisible() ? verticalScrollBar()->parentWidget() : nullptr;
    // the corner's outline reaches under the frame, as in Qt's scroll area
    return FillPlainFrame(*this, painter, [&] {
        if (!across || !down) return;
        QStyleOption corner;
        corner.initFrom(this);
        corner.rect = QRect(down->x(), across->y(), down->width(), across->height());
        style()->drawPrimitive(QStyle::PE_PanelScrollAreaCorner, &corner, &painter, this);
    });
}

// The view paints the cells; the grid lines are filled after, where they can be.
void DBGrid::paintEvent(QPaintEvent* event) {
    lines_.paint(*event, [&] { QTableView::paintEvent(event); });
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
