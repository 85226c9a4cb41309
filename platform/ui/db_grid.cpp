#include "platform/ui/db_grid.h"

namespace ui {

DBGrid::DBGrid(const QString& name, QWidget* parent) : QTableView(parent) {
    setObjectName(name);
}

int DBGrid::ColumnCount() const {
    return model() ? model()->columnCount() : 0;
}

int DBGrid::SelectedIndex() const {
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void DBGrid::SetSelectedIndex(int column) {
    if (!model() || column < 0 || column >= ColumnCount()) return;
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    setCurrentIndex(model()->index(row, column));
}

}  // namespace ui
