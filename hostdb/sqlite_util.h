#pragma once

// Small helpers over the bare SQLite API for the database's own routines: they
// run inside a statement of the caller's connection, so they cannot go through
// the engine, and they name the stored tables (SCHEMA__NAME) directly.

#include "platform/core/variant.h"

#include <QHash>
#include <QString>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace hostdb::sql {

using Row = std::vector<core::Variant>;

class StatementCache;

// A prepared statement, finalised when it goes out of scope; or one a cache
// keeps, reset for its next use.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    Statement(StatementCache& cache, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const core::Variant& value);  // 1-based
    Statement& bindValue(int index, sqlite3_value* value);   // a function argument as it came
    // Steps through every row; raises with the database's message on failure.
    std::vector<Row> rows();
    void run();

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    QString sql_;
    bool kept_ = false;
};

// The statements a connection's routines run once per row of their caller's
// query, each prepared on its first use and kept until the connection closes.
class StatementCache {
public:
    explicit StatementCache(sqlite3* db) : db_(db) {}
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    sqlite3* db() const { return db_; }

private:
    friend class Statement;
    // Null while the kept one is running: a routine called inside its own query prepares one of its own.
    sqlite3_stmt* idle(const QString& sql);

    sqlite3* db_;
    QHash<QString, sqlite3_stmt*> kept_;
};

// Runs a script of statements without results; raises on the first failure.
void exec(sqlite3* db, const QString& sql);
// The first column of the first row, or Null.
core::Variant scalar(sqlite3* db, const QString& sql, const std::vector<core::Variant>& args = {});
core::Variant scalar(StatementCache& cache, const QString& sql, const std::vector<core::Variant>& args = {});
bool tableExists(sqlite3* db, const QString& name);
bool tableExists(StatementCache& cache, const QString& name);

}  // namespace hostdb::sql
