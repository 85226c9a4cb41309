#include "platform/data/connection.h"

#include "platform/data/error.h"

#include <map>
#include <optional>

namespace data {

Connection::Connection() : CustomConnection(MappingRules::Connection) {}

Connection::~Connection() {
    releaseDataSets();
}

void Connection::Open() {
    if (Connected()) return;
    openOwn(DatabaseName, UserName, Password, QString("Cannot connect to '%1' as '%2'").arg(DatabaseName, UserName),
            [this] {
                if (AfterConnect) AfterConnect(*this);
            });
}

void Connection::Reconnect() {
    // the session's state (company, role) goes on as the host left it, not as a first start sets it
    std::optional<std::map<QString, core::Variant>> state;
    if (engine_) state = engine_->sessionValues();
    engine_ = nullptr;
    own_.reset();
    try {
        Open();
    } catch (const core::Exception& e) {
        // the old session is closed and no new one came: the station has none to go on with
        lose(e.message());
        throw SessionLostError(LostReason());
    }
    if (state) engine_->sessionValues() = std::move(*state);
}

}  // namespace data
