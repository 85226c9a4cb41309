#pragma once

#include "platform/core/variant.h"

#include <QString>
#include <functional>
#include <memory>

namespace data {
class DataSource;
class Field;
class Query;
}  // namespace data

namespace ui {

// What every data-aware control shares: the source and field it is bound to,
// the changes of the query that make it show the field again (a move, an open,
// a post or cancel, a change of its field), and the write of its value, which
// puts a browsing query in edit first.
class FieldLink {
public:
    // `show` rereads the field into the control; `update` writes what the control
    // still holds, when a post is coming.
    FieldLink(std::function<void()> show, std::function<void()> update = {});
    ~FieldLink();
    FieldLink(const FieldLink&) = delete;
    FieldLink& operator=(const FieldLink&) = delete;

    void SetDataSource(data::DataSource* source);
    data::DataSource* DataSource() const;
    void SetDataField(const QString& name);
    const QString& DataField() const { return fieldName_; }
    data::Query* DataSet() const;
    data::Field* Field() const;  // nullptr unbound, closed or without the field

    bool ReadOnly = false;
    // Bound to a field of an open query, and not read-only.
    bool CanModify() const;
    // The query in edit (from browse); false when it cannot be.
    bool Edit();
    // Raises what the query or the field raise (a closed query, a text that does not convert).
    void Write(const core::Variant& value);
    void WriteText(const QString& text);
    // While it writes, the field's change does not show back into the control.
    bool Writing() const { return writing_; }

    // Asked for by a form that brings its controls up to date when it is shown:
    // while `Paused` says so, a change of the query only marks the control behind.
    std::function<bool()> Paused;
    bool Behind() const { return behind_; }
    // Shows the field again when a change went by while paused.
    void CatchUp();

private:
    void heard(int event, data::Field* field);
    void showNow();
    void write(const std::function<void(data::Field&)>& set);

    std::function<void()> show_;
    std::function<void()> update_;
    data::DataSource* source_ = nullptr;
    std::weak_ptr<const void> alive_;
    int subscription_ = 0;
    QString fieldName_;
    bool writing_ = false;
    bool behind_ = false;
};

}  // namespace ui
