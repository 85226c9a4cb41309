#include "platform/data/custom_connection.h"

#include "platform/data/error.h"
#include "platform/data/query.h"
#include "platform/data/sqlite/rewriter.h"
#include "platform/data/statement_log.h"

#include <QRegularExpression>
#include <algorithm>

namespace data {

CustomConnection::~CustomConnection() = default;

void CustomConnection::releaseDataSets() {
    auto sets = dataSets_;
    for (Query* q : sets) q->connectionGone(this);
    dataSets_.clear();
}

void CustomConnection::openOwn(const QString& path, const QString& user, const QString& password,
                               const QString& failure, const std::function<void()>& afterConnect) {
    // the file a lost session had is gone: its path names another file now, or none
    if (!lost_.isEmpty()) throw SessionLostError(lost_);
    try {
        own_ = openEngine(path, user, password);
    } catch (const core::Exception& e) {
        throw DatabaseError(sqlite::withoutSecret(failure + ": " + e.message(), password));
    }
    engine_ = own_.get();
    try {
        afterConnect();
    } catch (...) {
        // a session without its role and company is not one to work on
        engine_ = nullptr;
        own_.reset();
        throw;
    }
}

void CustomConnection::Close() {
    CloseDataSets();
    engine_ = nullptr;
    own_.reset();
    lost_.clear();
}

void CustomConnection::lose(const QString& reason) {
    if (lost_.isEmpty()) lost_ = reason;
    // a file moved over the old one takes its log's and shared memory's names: let go of them at once
    engine_ = nullptr;
    own_.reset();
}

Engine& CustomConnection::engine() {
    if (!lost_.isEmpty()) throw SessionLostError(lost_);
    if (!engine_) Open();
    return *engine_;
}

Result CustomConnection::execute(const QString& sql, std::vector<Bind> binds, StatementHandle* handle) {
    if (!lost_.isEmpty()) {
        StatementLog::instance().append({sql, std::move(binds), 0, lost_});
        throw SessionLostError(lost_);
    }
    Engine& e = engine();
    LoggedStatement entry{sql, std::move(binds), 0, {}};
    try {
        Result r = e.execute(sql, entry.binds, handle);
        entry.rowsAffected = r.rowCount();
        StatementLog::instance().append(std::move(entry));
        return r;
    } catch (const DatabaseError& err) {
        entry.error = err.reason();
        StatementLog::instance().append(std::move(entry));
        if (dynamic_cast<const SessionLostError*>(&err)) lose(err.reason());
        const QString masked = sqlite::maskSecrets(sql);
        if (masked != sql) {
            // a role statement: whatever the database says, the password stays out of the text;
            // the statement is masked before the error's line cuts it
            const QString secret = sql.section(QRegularExpression(R"(IDENTIFIED\s+BY\s+)",
                                                                  QRegularExpression::CaseInsensitiveOption),
                                               1).trimmed();
            throw DatabaseError(sqlite::withoutSecret(sqlite::maskSecrets(err.reason()), secret), masked);
        }
        throw;
    } catch (const std::exception& err) {
        entry.error = core::exceptionText(err);
        StatementLog::instance().append(std::move(entry));
        throw;
    }
}

void CustomConnection::StartTransaction() {
    Engine& e = engine();
    if (e.inTransaction()) throw Error("A transaction is already active");
    try {
        e.begin();
    } catch (const std::exception& err) {
        // a station that waited in vain is seen in the log, not only on its screen
        StatementLog::instance().append({"BEGIN IMMEDIATE", {}, 0, core::exceptionText(err)});
        throw;
    }
    StatementLog::instance().append({"BEGIN IMMEDIATE", {}, 0, {}});
}

void CustomConnection::Commit() {
    if (!engine_ || !engine_->inTransaction()) return;
    try {
        engine_->commit();
    } catch (const SessionLostError& e) {
        lose(e.reason());
        throw;
    }
    StatementLog::instance().append({"COMMIT", {}, 0, {}});
}

void CustomConnection::Rollback() {
    if (!engine_ || !engine_->inTransaction()) return;
    engine_->rollback();
    StatementLog::instance().append({"ROLLBACK", {}, 0, {}});
}

bool CustomConnection::InTransaction() const {
    return engine_ && engine_->inTransaction();
}

void CustomConnection::CloseDataSets() {
    auto sets = dataSets_;
    for (Query* q : sets) q->Close();
}

void CustomConnection::attachDataSet(Query* q) {
    if (std::find(dataSets_.begin(), dataSets_.end(), q) == dataSets_.end()) dataSets_.push_back(q);
}

void CustomConnection::detachDataSet(Query* q) {
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), q), dataSets_.end());
}

void runInTransaction(CustomConnection& connection, const std::function<void()>& work) {
    if (connection.InTransaction()) {
        work();
        return;
    }
    connection.StartTransaction();
    try {
        work();
        connection.Commit();
    } catch (...) {
        connection.Rollback();
        throw;
    }
}

}  // namespace data
