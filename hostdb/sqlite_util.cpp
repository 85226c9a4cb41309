/*
 * Thin wrappers over the SQLite C API for the routines. Statement prepares one SQL text, binds by
 * 1-based index, steps through all rows turning each column into a Variant, and resets afterwards
 * so it can run again. exec runs multi-statement text with no results, and scalar and tableExists
 * build on Statement for one-value queries. Each failure becomes a DatabaseError carrying SQLite's
 * message.
 */
#include "hostdb/sqlite_util.h"

#include "platform/core/format.h"
#include "platform/data/sqlite/engine.h"
#include "platform/data/sqlite/statement.h"

#include <sqlite3.h>

namespace hostdb::sql {

namespace {
[[noreturn]] void fail(sqlite3* db, const QString& sql) {
    // simplified() collapses the SQL's whitespace, so a multi-line statement reads on one line in
    // the message.
    throw data::sqlite::DatabaseError(QString("%1 [%2]").arg(QString::fromUtf8(sqlite3_errmsg(db)), sql.simplified()));
}
}  // namespace

Statement::Statement(sqlite3* db, const QString& sql) : db_(db), sql_(sql) {
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &stmt_, nullptr) != SQLITE_OK) {
        // A failed prepare may leave the handle null, and finalising a null handle is a no-op in
        // SQLite.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        fail(db, sql);
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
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
        // On an error the statement is reset before the throw and the rows read so far are
        // discarded.
        if (rc != SQLITE_ROW) {
            sqlite3_reset(stmt_);
            fail(db_, sql_);
        }
        Row row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) row.push_back(data::sqlite::variantOf(sqlite3_column_value(stmt_, i)));
        out.push_back(std::move(row));
    }
    // Resetting after SQLITE_DONE makes the next call start again from the first row; the bindings
    // stay in place.
    sqlite3_reset(stmt_);
    return out;
}

// Steps to completion and discards any rows.
void Statement::run() { rows(); }

void exec(sqlite3* db, const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // SQLite may leave error null, so errmsg supplies the text; sqlite3_free accepts null.
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw data::sqlite::DatabaseError(message);
    }
}

core::Variant scalar(sqlite3* db, const QString& sql, const std::vector<core::Variant>& args) {
    Statement s(db, sql);
    // Arguments go to ?1, ?2 and so on, in order.
    for (size_t i = 0; i < args.size(); ++i) s.bind(static_cast<int>(i) + 1, args[i]);
    const auto rows = s.rows();
    if (rows.empty() || rows.front().empty()) return core::Variant::Null();
    return rows.front().front();
}

bool tableExists(sqlite3* db, const QString& name) {
    // Views count as tables. The name is compared with SQLite's default case-sensitive collation.
    return !scalar(db, "SELECT 1 FROM sqlite_master WHERE type IN ('table','view') AND name = ?1", {name}).isNull();
}

}  // namespace hostdb::sql
