/*
 * Serves a DBGrid's query rows to a Qt view through the table model interface, reading each cell
 * from the grid's columns only when the view asks. rows_ holds the row count last told to the
 * view: reset, refresh, refreshCurrent and insert compare it with the query's viewCount and fall
 * back to a full reset when they disagree. A cell's style starts from its column's colour and is
 * then passed to the grid's OnCellStyle hook. setData moves the query to the row, writes the field
 * and runs the change hook inside Guard, so any exception is handled there and reported as false.
 */
#include "platform/ui/grid_model.h"

#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/guard.h"

namespace ui {

GridModel::GridModel(DBGrid& grid) : QAbstractTableModel(&grid), grid_(grid) {
}

void GridModel::reset() {
    beginResetModel();
    // With no data set the grid counts as zero rows; the count changes between begin and end so
    // the view only reads it after the reset has begun.
    rows_ = grid_.DataSet() ? grid_.DataSet()->viewCount() : 0;
    endResetModel();
}

bool GridModel::rowsChanged() const {
    const data::Query* q = grid_.DataSet();
    return (q ? q->viewCount() : 0) != rows_;
}

void GridModel::refresh() {
    if (rowsChanged()) return reset();
    // For example, 3 rows and 4 columns signal (0,0) to (2,3); with no rows or no columns nothing
    // is emitted, since index() would give invalid corners.
    if (rows_ > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

void GridModel::refreshCurrent() {
    if (rowsChanged()) return reset();
    const int row = grid_.DataSet() ? grid_.DataSet()->viewCurrent() : -1;
    // A current row of -1, or one past the count the view knows, emits nothing.
    if (row >= 0 && row < rows_ && columnCount() > 0) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void GridModel::insert(int at, int count) {
    // For example, with rows_ 10 and count 2 the query must show 12; any other total means more
    // changed than this insert, so the whole model resets.
    if (rows_ + count != (grid_.DataSet() ? grid_.DataSet()->viewCount() : 0)) return reset();
    beginInsertRows({}, at, at + count - 1);
    rows_ += count;
    endInsertRows();
}

void GridModel::columnsChanged() {
    beginResetModel();
    endResetModel();
}

void GridModel::headerChanged(int column) {
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.ColumnCount();
}

QVariant GridModel::data(const QModelIndex& i, int role) const {
    // The row is checked against the query's present count, not rows_, so rows the query has since
    // lost read as empty.
    if (!shows(i)) return {};
    const GridColumn& c = grid_.Columns(i.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A check column has no edit text: its value is changed through the check state role.
        if (c.Kind() == ColumnKind::Check && role == Qt::EditRole) return {};
        return c.Text(i.row());
    case Qt::ToolTipRole: return c.Kind() == ColumnKind::Memo ? QVariant(c.Value(i.row()).toString()) : QVariant();
    case Qt::CheckStateRole:
        if (c.Kind() != ColumnKind::Check) return {};
        return c.IsChecked(i.row()) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: return QVariant::fromValue(c.Alignment() | Qt::AlignVCenter);
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole: return styleRole(style(i.row(), c), role);
    default: return {};
    }
}

std::optional<GridModel::SizeParts> GridModel::sizeParts(const QModelIndex& i) const {
    if (!shows(i)) return std::nullopt;
    const GridColumn& c = grid_.Columns(i.column());
    return SizeParts{c.Text(i.row()), c.Kind() == ColumnKind::Check, style(i.row(), c).bold,
                     int(c.Alignment() | Qt::AlignVCenter)};
}

void GridModel::multiData(const QModelIndex& i, QModelRoleDataSpan roles) const {
    std::optional<CellStyle> s;
    for (QModelRoleData& r : roles) {
        const int role = r.role();
        // Other roles go through data(); the style roles share one style() call, made only when
        // the first of them is reached for a shown cell.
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

QVariant GridModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || section < 0 || section >= grid_.ColumnCount()) return {};
    if (role == Qt::DisplayRole) return grid_.Columns(section).Caption();
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& i) const {
    if (!i.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridColumn& c = grid_.Columns(i.column());
    if (!grid_.cellEditable(c)) return f;
    // An editable check column becomes user-checkable rather than editable; a column not editable
    // stays enabled and selectable.
    return f | (c.Kind() == ColumnKind::Check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool GridModel::setData(const QModelIndex& i, const QVariant& value, int role) {
    data::Query* q = grid_.DataSet();
    if (!i.isValid() || !q) return false;
    GridColumn& c = grid_.Columns(i.column());
    const bool check = c.Kind() == ColumnKind::Check;
    if ((check && role != Qt::CheckStateRole) || (!check && role != Qt::EditRole) || !grid_.cellEditable(c))
        return false;
    return Guard([&] {
        // The view's zero-based row is passed to SetRecNo plus one.
        if (q->viewCurrent() != i.row()) q->SetRecNo(i.row() + 1);
        data::Field& f = q->FieldByName(c.FieldName());
        q->Edit();
        if (check) {
            // A check is posted at once, while a text edit leaves the record in edit with no post
            // here.
            f.SetValue(core::Variant(value.toInt() == Qt::Checked ? c.ValueChecked() : c.ValueUnchecked()));
            q->Post();
        } else {
            f.SetText(value.toString());
        }
        if (grid_.OnCellChanged) grid_.OnCellChanged(c);
    });
}

bool GridModel::shows(const QModelIndex& i) const {
    return i.isValid() && grid_.DataSet() && i.row() < grid_.DataSet()->viewCount();
}

QVariant GridModel::styleRole(const CellStyle& s, int role) const {
    if (role == Qt::BackgroundRole) return s.background.isValid() ? QVariant(s.background) : QVariant();
    if (role == Qt::ForegroundRole) return s.foreground.isValid() ? QVariant(s.foreground) : QVariant();
    // Without bold the view keeps its own font; with it, the grid's font is copied and made bold.
    if (!s.bold) return {};
    QFont f = grid_.font();
    f.setBold(true);
    return f;
}

CellStyle GridModel::style(int row, const GridColumn& c) const {
    CellStyle s;
    // The column's colour is the starting background, which the hook may change.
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

}  // namespace ui
