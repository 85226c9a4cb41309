#pragma once

// The substitute of the host's database: its schema, routines, session state,
// role and demonstration data, on the SQLite engine of platform/data.

#include <QString>

namespace hostdb {

// Makes the engine call this database's routines on every connection. Idempotent.
void install();

struct CreatedDatabase {
    QString databasePath;
    QString integrationLogPath;
    QString rolePasswordFile;  // owner-only; what [Security] RolePasswordFile names
};

// What the "volume" seed makes: the demo plant and this many years of slaughter
// days before its day (see volume_seed.h).
struct SeedOptions {
    double years = 1.0;
};

// Creates a database file (refusing one that exists) with the schema, then the
// seed when one is named ("demo", or "volume": the demo and its years, then
// analysed), its integration log beside it, and a new role password in a file beside it.
// Installs the routines first.
CreatedDatabase createDatabase(const QString& path, const QString& seed = {}, const SeedOptions& options = {});

// Refuses, with a message for whoever named it, a path that is not a database
// this tool created: missing (naming `hostdb create`), not a regular file,
// empty, or another file. Opening one of those would make a database of it.
void checkDatabaseFile(const QString& path);

}  // namespace hostdb
