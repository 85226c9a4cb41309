#pragma once

// The host's routines as the substitute implements them: SQL functions used
// inside queries (registered on every connection) and the procedures PL/SQL
// blocks call. Each works on the caller's connection, inside its transaction,
// except the integration log, which has a connection of its own.

#include "platform/core/variant.h"
#include "platform/data/sqlite/engine.h"

#include <QString>
#include <vector>

struct sqlite3_context;
struct sqlite3_value;

namespace hostdb {

// A function of the database: its name as queries write it, upper case
// ("ZELTA.PKG_ZELTA.GET_EMPRESA"), registered as "ZELTA__PKG_ZELTA__GET_EMPRESA".
struct Function {
    QString name;
    int arity;
    void (*call)(sqlite3_context*, int, sqlite3_value**);  // user data: the Session
};
const std::vector<Function>& functions();

// A procedure: its parameters in order, for `name => value`.
struct Procedure {
    QString name;
    std::vector<QString> parameters;
    void (*call)(data::sqlite::Session&, std::vector<core::Variant>&);
};
const std::vector<Procedure>& procedures();

const Function* findFunction(const QString& qualifiedName);
const Procedure* findProcedure(const QString& qualifiedName);
// "A.B.C" -> "A__B__C"
QString registeredName(const QString& qualifiedName);

}  // namespace hostdb
