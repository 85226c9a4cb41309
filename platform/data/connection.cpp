#include "platform/data/connection.h"

#include "platform/data/error.h"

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

}  // namespace data
