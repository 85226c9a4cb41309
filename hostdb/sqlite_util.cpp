#include "hostdb/sqlite_util.h"

#include "platform/core/format.h"
#include "platform/data/sqlite/engine.h"
#include "platform/data/sqlite/statement.h"

#include <sqlite3.h>

#include <utility>

namespace hostdb::sql {

namespace {
[[noreturn]] void fail(sqlite3* db, const QString& sql) {
    throw data::sqlite::DatabaseError(QString("%1 [%2]").arg(QString::fromUtf8(sqlite3_errmsg(db)), sql.simplified()));
}

sqlite3_stmt* prepare(sqlite3* db, const QString& sql, unsigned flags) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db, text.constData(), static_cast<int>(text.size()), flags, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        fail(db, sql);
    }
    return stmt;
}

core::Variant firstValue(Statement& s, const std::vector<core::Variant>& args) {
    for (size_t i = 0; i < args.size(); ++i) s.bind(static_cast<int>(i) + 1, args[i]);
    const auto rows = s.rows();
    if (rows.empty() || rows.front().empty()) return core::Variant::Null();
    return rows.front().front();
}

const char* kTableExists = "SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name = ?1";
}  // namespace

Statement::Statement(sqlite3* db, const QString& sql) : db_(db), stmt_(prepare(db, sql, 0)), sql_(sql) {
}

Statement::Statement(StatementCache& cache, const QString& sql) : db_(cache.db()), sql_(sql) {
    stmt_ = cache.idle(sql);
    kept_ = stmt_ != nullptr;
    if (!kept_) stmt_ = prepare(db_, sql, 0);
}

Statement::~Statement() {
    if (!kept_) {
        sqlite3_finalize(stmt_);
        return;
    }
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

StatementCache::~StatementCache() {
    for (sqlite3_stmt* stmt : std::as_const(kept_)) sqlite3_finalize(stmt);
}

sqlite3_stmt* StatementCache::idle(const QString& sql) {
    auto it = kept_.find(sql);
    if (it == kept_.end()) it = kept_.insert(sql, prepare(db_, sql, SQLITE_PREPARE_PERSISTENT));
    return sqlite3_stmt_busy(*it) ? nullptr : *it;
}

Statement& Statement::bind(int index, const core::Variant& value) {
    data::sqlite::bindValue(stmt_, index, value);
    return *this;
}

Statement& Statement::bindValue(int index, sqlite3_value* value) {
    sqlite3_bind_value(stmt_, index, value);
    return *this;
}

std::vector<Row> Statement::rows() {
    std::vector<Row> out;
    const int columns = sqlite3_column_count(stmt_);
    for (;;) {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            sqlite3_reset(stmt_);
            fail(db_, sql_);
        }
        Row row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) row.push_back(data::sqlite::variantOf(sqlite3_column_value(stmt_, i)));
        out.push_back(std::move(row));
    }
    sqlite3_reset(stmt_);
    return out;
}

void Statement::run() { rows(); }

void exec(sqlite3* db, const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw data::sqlite::DatabaseError(message);
    }
}

core::Variant scalar(sqlite3* db, const QString& sql, const std::vector<core::Variant>& args) {
    Statement s(db, sql);
    return firstValue(s, args);
}

core::Variant scalar(StatementCache& cache, const QString& sql, const std::vector<core::Variant>& args) {
    Statement s(cache, sql);
    return firstValue(s, args);
}

bool tableExists(sqlite3* db, const QString& name) {
    return !scalar(db, kTableExists, {name}).isNull();
}

bool tableExists(StatementCache& cache, const QString& name) {
    return !scalar(cache, kTableExists, {name}).isNull();
}

}  // namespace hostdb::sql
