#pragma once

// Small helpers over the bare SQLite API for the database's own routines: they
// run inside a statement of the caller's connection, so they cannot go through
// the engine, and they name the stored tables (SCHEMA__NAME) directly.

#include "platform/core/variant.h"

#include <QString>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

namespace hostdb::sql {

using Row = std::vector<core::Variant>;

// A prepared statement, finalised when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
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
};

// Runs a script of statements without results; raises on the first failure.
void exec(sqlite3* db, const QString& sql);
// The first column of the first row, or Null.
core::Variant scalar(sqlite3* db, const QString& sql, const std::vector<core::Variant>& args = {});
bool tableExists(sqlite3* db, const QString& name);

}  // namespace hostdb::sql
