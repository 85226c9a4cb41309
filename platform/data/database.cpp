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

void Database::SetHandle(sqlite::Engine* host) {
    Close();
    engine_ = host;
}

void Database::Open() {
    if (Connected()) return;
    const QString password = Params.Values("PASSWORD");
    const QString server = Params.Values("SERVER NAME");
    const QString user = Params.Values("USER NAME");
    try {
        own_ = std::make_unique<sqlite::Engine>(server, user, password, false);
    } catch (const core::Exception& e) {
        throw sqlite::DatabaseError(withoutSecret(
            QString("Cannot connect database '%1' to '%2' as '%3': %4").arg(DatabaseName, server, user, e.message()),
            password));
    }
    engine_ = own_.get();
    if (!AfterConnect) return;
    try {
        AfterConnect(*this);
    } catch (...) {
        engine_ = nullptr;
        own_.reset();
        throw;
    }
}

void Database::Close() {
    CloseDataSets();
    engine_ = nullptr;
    own_.reset();
}

}  // namespace data
