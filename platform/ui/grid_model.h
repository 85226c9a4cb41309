// The data grid's model over its query, private to the grid and its delegate.
#pragma once

#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/guard.h"

#include <QAbstractTableModel>
#include <optional>

namespace ui {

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

}  // namespace ui
