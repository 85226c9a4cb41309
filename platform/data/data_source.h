#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace data {

class Field;
class Query;

// What a query tells the controls bound to it.
enum class DataEvent {
    StateChange,    // Inactive/Browse/Edit/Insert changed
    DataSetChange,  // opened, closed, rows added or removed, controls enabled again
    RowsAdded,      // rows came in at one place (Query::InsertRows), the current record the same
    Scroll,         // another row is current
    RecordChange,   // the current row's values changed (post, cancel)
    FieldChange,    // one field was set while editing, or shows its values otherwise
    UpdateData,     // a post is coming: a control writes the text it still holds
};

// Links controls to a query: a plain list of observers, told of every change
// while the source is enabled and the query's controls are not disabled.
class DataSource {
public:
    using Observer = std::function<void(DataEvent, Field*)>;

    explicit DataSource(Query* dataSet = nullptr);
    ~DataSource();
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;

    void SetDataSet(Query* dataSet);
    Query* DataSet() const { return dataSet_; }
    bool Enabled = true;

    int subscribe(Observer observer);  // returns an id for unsubscribe
    void unsubscribe(int id);
    // Expires with the source: a control that may outlive it (a form's widgets go
    // after its members) unsubscribes only while this is alive.
    std::weak_ptr<const void> lifetime() const { return alive_; }

    // Called by the query.
    void notify(DataEvent event, Field* field);
    void dataSetGone() { dataSet_ = nullptr; }

private:
    Query* dataSet_ = nullptr;
    std::vector<std::pair<int, Observer>> observers_;
    int nextId_ = 1;
    std::shared_ptr<const void> alive_ = std::make_shared<int>(0);
};

}  // namespace data
