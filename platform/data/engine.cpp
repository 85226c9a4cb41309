/*
 * The one place the data layer picks its engine: openEngine builds a sqlite::Engine for the path
 * and login, and the wait notice is handed to sqlite::WriteTurn unchanged.
 */
#include "platform/data/engine.h"

#include "platform/data/sqlite/engine.h"
#include "platform/data/sqlite/write_turn.h"

namespace data {

std::unique_ptr<Engine> openEngine(const QString& database, const QString& user, const QString& password) {
    return std::make_unique<sqlite::Engine>(database, user, password, false);
}

void setWriteWaitNotice(std::function<void(bool waiting)> notice) {
    sqlite::WriteTurn::setWaitNotice(std::move(notice));
}

}  // namespace data
