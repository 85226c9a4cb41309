#pragma once

#include <QTableView>

namespace ui {

// The data grid: a table view whose selected column the forms' Enter rule moves.
class DBGrid : public QTableView {
    Q_OBJECT

public:
    DBGrid(const QString& name, QWidget* parent);

    int ColumnCount() const;
    int SelectedIndex() const;  // the current column, -1 without one
    void SetSelectedIndex(int column);
};

}  // namespace ui
