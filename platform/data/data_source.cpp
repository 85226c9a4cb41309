/*
 * Connects one query to its observers: SetDataSet keeps the query's list of sources in step, and
 * the query calls notify, which passes each event to a snapshot of the subscribers while Enabled
 * is set.
 */
#include "platform/data/data_source.h"

#include "platform/data/query.h"

#include <algorithm>

namespace data {

DataSource::DataSource(Query* dataSet) {
    SetDataSet(dataSet);
}

DataSource::~DataSource() {
    if (dataSet_) dataSet_->detachDataSource(this);
}

void DataSource::SetDataSet(Query* dataSet) {
    // Setting the same query again sends no event; any real change, to null as well, ends with
    // DataSetChange.
    if (dataSet_ == dataSet) return;
    if (dataSet_) dataSet_->detachDataSource(this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->attachDataSource(this);
    notify(DataEvent::DataSetChange, nullptr);
}

int DataSource::subscribe(Observer observer) {
    observers_.emplace_back(nextId_, std::move(observer));
    // Ids start at 1 and only grow, so an id already removed never matches a later observer.
    return nextId_++;
}

void DataSource::unsubscribe(int id) {
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [id](const auto& o) { return o.first == id; }),
                     observers_.end());
}

void DataSource::notify(DataEvent event, Field* field) {
    if (!Enabled) return;
    // an observer may unsubscribe while it is told
    auto copy = observers_;
    for (auto& o : copy) o.second(event, field);
}

}  // namespace data
