// The data grid's model over its query, private to the grid and its delegate.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <optional>

namespace ui {

class DBGrid;
class GridColumn;
struct CellStyle;

// The model: the query's rows as the view asks for them, read in place. The row
// count is the one last told to the view, so a query changed behind disabled
// controls never shows the view rows it does not know of.

class GridModel : public QAbstractTableModel {
public:
    explicit GridModel(DBGrid& grid);

    void reset();
    // The query shows another number of rows than the view was told of.
    bool rowsChanged() const;
    // A reset when the number of rows changed, else a repaint of the rows.
    void refresh();
    // The same for the current row alone: a change of state, a post or an
    // edited field shows on that row only.
    void refreshCurrent();
    // Rows the query took in at one place, the rest as the view knows them.
    void insert(int at, int count);
    void columnsChanged();
    void headerChanged(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& i, int role) const override;

    // What of a cell its size depends on, as data() gives it for the display,
    // check state, font and alignment roles: for the rows a fitted column measures.
    struct SizeParts {
        QString text;
        bool check = false;
        bool bold = false;
        int alignment = 0;
    };
    std::optional<SizeParts> sizeParts(const QModelIndex& i) const;

    // A delegate asks for a cell's roles together: the cell's style is asked of
    // the grid's hook once for them all.
    void multiData(const QModelIndex& i, QModelRoleDataSpan roles) const override;

    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& i) const override;
    bool setData(const QModelIndex& i, const QVariant& value, int role) override;

private:
    bool shows(const QModelIndex& i) const;
    QVariant styleRole(const CellStyle& s, int role) const;
    CellStyle style(int row, const GridColumn& c) const;

    DBGrid& grid_;
    int rows_ = 0;
};

}  // namespace ui
