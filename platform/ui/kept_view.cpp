#include "platform/ui/kept_view.h"

#include "platform/core/variant.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"

#include <QString>
#include <vector>

namespace ui {

namespace {

// What the controls of an open query show: its fields and rows, a row in edit
// as edited. Only a query in browse, or in an edit that changed nothing, counts:
// no text a control still holds is waiting for a post the search could make.
struct Rows {
    bool shown = false;
    std::vector<QString> fields;
    std::vector<core::Variant> values;  // row by row
};

Rows rowsOf(const data::Query* q) {
    Rows r;
    if (!q || q->ControlsDisabled()) return r;
    const bool untouched = q->State() == data::DataSetState::Edit && !q->Modified();
    if (q->State() != data::DataSetState::Browse && !untouched) return r;
    r.shown = true;
    const int n = q->FieldCount();
    for (int i = 0; i < n; ++i) r.fields.push_back(q->Fields(i).FieldName());
    r.values.reserve(std::size_t(q->viewCount()) * std::size_t(n));
    for (int row = 0; row < q->viewCount(); ++row)
        for (int i = 0; i < n; ++i) r.values.push_back(q->viewValue(row, i));
    return r;
}

bool same(const core::Variant& a, const core::Variant& b) {
    return a.type() == b.type() && a.equals(b);
}

bool sameRows(const Rows& a, const Rows& b) {
    if (!a.shown || !b.shown || a.fields != b.fields || a.values.size() != b.values.size()) return false;
    for (std::size_t i = 0; i < a.values.size(); ++i)
        if (!same(a.values[i], b.values[i])) return false;
    return true;
}

}  // namespace

void KeepViewWhenRowsStay(data::DataSource& source, const std::function<void()>& search) {
    const Rows before = rowsOf(source.DataSet());
    // a changed row, or controls already told nothing, are left to the usual course
    if (!source.Enabled || !before.shown) return search();
    source.Enabled = false;
    try {
        search();
    } catch (...) {
        source.Enabled = true;
        if (!source.DataSet() || !source.DataSet()->ControlsDisabled())
            source.notify(data::DataEvent::DataSetChange, nullptr);
        throw;
    }
    source.Enabled = true;
    const data::Query* q = source.DataSet();
    if (q && q->ControlsDisabled()) return;  // they hear of it as the query enables them
    source.notify(sameRows(before, rowsOf(q)) ? data::DataEvent::Scroll : data::DataEvent::DataSetChange, nullptr);
}

}  // namespace ui
