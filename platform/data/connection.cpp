#include "platform/data/connection.h"

#include "platform/data/error.h"

namespace data {

Connection::Connection() : CustomConnection(MappingRules::Connection) {}

Connection::~Connection() {
    releaseDataSets();
}

void Connection::Open() {
    if (Connected()) return;
    try {
        own_ = std::make_unique<sqlite::Engine>(DatabaseName, UserName, Password, false);
    } catch (const core::Exception& e) {
        throw sqlite::DatabaseError(withoutSecret(
            QString("Cannot connect to '%1' as '%2': %3").arg(DatabaseName, UserName, e.message()), Password));
    }
    engine_ = own_.get();
    if (!AfterConnect) return;
    try {
        AfterConnect(*this);
    } catch (...) {
        // a session without its role and company is not one to work on
        engine_ = nullptr;
        own_.reset();
        throw;
    }
}

void Connection::Close() {
    CloseDataSets();
    engine_ = nullptr;
    own_.reset();
}

}  // namespace data
