#include "platform/ui/kept_view.h"

#include "platform/core/variant.h"
#include "platform/data/data_source.h"
#include "platform/data/field.h"
#include "platform/data/query.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QString>
#include <algorithm>
#include <vector>

namespace ui {

namespace {

// Only a query in browse, or in an edit that changed nothing, is looked at: no
// text a control still holds is then waiting for a post the search could make.
bool looked(const data::Query* q) {
    if (!q || q->ControlsDisabled()) return false;
    return q->State() == data::DataSetState::Browse || (q->State() == data::DataSetState::Edit && !q->Modified());
}

// What the controls of such a query show: its fields and rows, a row in edit as edited.
struct Rows {
    std::vector<QString> fields;
    std::vector<core::Variant> values;  // row by row
};

Rows rowsOf(const data::Query& q) {
    Rows r;
    const int n = q.FieldCount();
    for (int i = 0; i < n; ++i) r.fields.push_back(q.Fields(i).FieldName());
    r.values.reserve(std::size_t(q.viewCount()) * std::size_t(n));
    for (int row = 0; row < q.viewCount(); ++row)
        for (int i = 0; i < n; ++i) r.values.push_back(q.viewValue(row, i));
    return r;
}

bool same(const core::Variant& a, const core::Variant& b) {
    return a.type() == b.type() && a.equals(b);
}

bool holds(const data::Query* q, const Rows& rows) {
    if (!looked(q)) return false;
    const int n = q->FieldCount();
    if (std::size_t(n) != rows.fields.size() || std::size_t(q->viewCount()) * std::size_t(n) != rows.values.size())
        return false;
    for (int i = 0; i < n; ++i)
        if (q->Fields(i).FieldName() != rows.fields[std::size_t(i)]) return false;
    std::size_t k = 0;
    for (int row = 0; row < q->viewCount(); ++row)
        for (int i = 0; i < n; ++i)
            if (!same(q->viewValue(row, i), rows.values[k++])) return false;
    return true;
}

// A cell's editor holds the focus inside the grid.
bool editing(const QAbstractItemView* v) {
    const QWidget* f = QApplication::focusWidget();
    return f && f != v && f != v->viewport() && v->isAncestorOf(f);
}

// The current cell and the selection a grid has once a new data set puts it on `row`.
bool asAfterANewDataSet(const QAbstractItemView& v, int row) {
    const QModelIndex first = row >= 0 && v.model() ? v.model()->index(row, 0) : QModelIndex();
    const QModelIndexList selected = v.selectionModel()->selectedIndexes();
    return v.currentIndex() == first && (first.isValid() ? selected == QModelIndexList{first} : selected.isEmpty());
}

}  // namespace

void KeepViewWhenRowsStay(data::DataSource& source, const std::function<void()>& search,
                          const std::vector<QAbstractItemView*>& views) {
    // a changed row, or controls already told nothing, are left to the usual course
    if (!source.Enabled || !looked(source.DataSet())) return search();
    const Rows before = rowsOf(*source.DataSet());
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
    const bool kept = holds(q, before) && std::none_of(views.begin(), views.end(), editing);
    // with no current cell, each grid takes the query's row in its first column
    if (kept)
        for (QAbstractItemView* v : views)
            if (v->selectionModel() && !asAfterANewDataSet(*v, q->viewCurrent())) v->selectionModel()->clear();
    source.notify(kept ? data::DataEvent::Scroll : data::DataEvent::DataSetChange, nullptr);
}

}  // namespace ui
