#pragma once

#include <functional>
#include <vector>

class QAbstractItemView;
namespace data {
class DataSource;
}

namespace ui {

// Runs `search`, which closes and opens the source's query again. While it
// runs the source's controls hear nothing; after it, when the query holds the
// very rows it held before (the same fields, values and kinds, in the same
// order), they hear only that another row may be current, so a grid keeps its
// rows as drawn; otherwise, or when the search fails, they hear of a new data set.
// `views`, the source's grids, start again as a new data set leaves them: the
// current cell in the first column of the query's row, nothing else selected;
// a grid with a cell in edit is not kept.
void KeepViewWhenRowsStay(data::DataSource& source, const std::function<void()>& search,
                          const std::vector<QAbstractItemView*>& views = {});

}  // namespace ui
