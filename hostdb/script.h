#pragma once

// SQL scripts: the schema and seed files, in Oracle's dialect, one statement
// after another through the engine.

#include "platform/data/sqlite/engine.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace hostdb {

QString readScript(const QString& path);  // raises naming the file when it cannot be read
// Statements split at each `;` outside literals, quoted names and comments; a
// PL/SQL block (BEGIN ... END;) stays whole. Pieces with nothing but comments are dropped.
QStringList splitStatements(const QString& script);
// Runs every statement; a failure raises with the file, the statement's number and the database's message.
void runScript(data::sqlite::Engine& engine, const QString& path, const std::vector<data::sqlite::Bind>& binds = {});

}  // namespace hostdb
