/*
 * Keeps a process-wide list of live Database objects behind a mutex, so find can look one up by
 * name from any thread; each constructor adds itself, and each destructor lets its datasets go and
 * then removes itself. A database works either on a host's engine set by SetHandle or on one it
 * opens from Params.
 */
#include "platform/data/database.h"

#include "platform/data/error.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace data {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<Database*> items;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

Database::Database(QString name) : CustomConnection(MappingRules::Database), DatabaseName(std::move(name)) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.items.push_back(this);
}

Database::~Database() {
    releaseDataSets();
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.items.erase(std::remove(r.items.begin(), r.items.end(), this), r.items.end());
}

Database* Database::find(const QString& name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (Database* d : r.items)
        if (d->DatabaseName.compare(name, Qt::CaseInsensitive) == 0) return d;
    return nullptr;
}

void Database::SetHandle(Engine* host) {
    // Close drops any engine of its own and clears a lost state first; own_ stays empty
    // afterwards, so the host's engine is only pointed to and never deleted here.
    Close();
    engine_ = host;
}

void Database::Open() {
    if (Connected()) return;
    // The failure text carries the database name, server and user, never the password.
    const QString server = Params.Values("SERVER NAME");
    const QString user = Params.Values("USER NAME");
    openOwn(server, user, Params.Values("PASSWORD"),
            QString("Cannot connect database '%1' to '%2' as '%3'").arg(DatabaseName, server, user), [this] {
                if (AfterConnect) AfterConnect(*this);
            });
}

}  // namespace data
