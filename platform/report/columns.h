#pragma once

// What a listing needs of a screen grid: its kind, its columns in order and the
// query behind it. The grid fills this; the listing never sees the grid.

#include <QString>
#include <vector>

namespace data {
class Query;
}

namespace report {

// The kinds of grid a listing is made from; they differ in which columns and
// which field kinds print right-aligned (see the listing).
enum class GridKind { DataGrid, TableView, BandedView };

struct ColumnDescription {
    QString title;
    QString fieldName;
    int width = 64;  // screen pixels
    bool visible = true;
};

struct GridColumns {
    GridKind kind = GridKind::DataGrid;
    std::vector<ColumnDescription> columns;
    data::Query* dataSet = nullptr;  // nullptr: the grid shows no data
};

}  // namespace report
