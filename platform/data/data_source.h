#pragma once

#include <functional>
#include <vector>

namespace data {

class Field;
class Query;

// What a query tells the controls bound to it.
enum class DataEvent {
    StateChange,    // Inactive/Browse/Edit/Insert changed
    DataSetChange,  // opened, closed, rows added or removed, controls enabled again
    Scroll,         // another row is current
    RecordChange,   // the current row's values changed (post, cancel)
    FieldChange,    // one field was set while editing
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

    // Called by the query.
    void notify(DataEvent event, Field* field);
    void dataSetGone() { dataSet_ = nullptr; }

private:
    Query* dataSet_ = nullptr;
    std::vector<std::pair<int, Observer>> observers_;
    int nextId_ = 1;
};

}  // namespace data
