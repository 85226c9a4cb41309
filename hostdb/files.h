#pragma once

// Where the schema and seed scripts are, and the files that go beside a database.

#include <QString>
#include <QStringList>

namespace hostdb {

// The folder holding schema/ and seed/: the installed data folder (from the
// running program's, bin/../share/...) for an installed copy, else this source tree.
QString dataDir();
QString schemaPath(const QString& fileName);   // "ZELTA_PEC.sql", "log/ZELTA_MAT.sql"
QString seedPath(const QString& seedName);     // "demo" -> .../seed/demo.sql
// The host schemas' scripts in the order they are run.
QStringList schemaFiles();

QString integrationLogPath(const QString& databasePath);
QString rolePasswordPath(const QString& databasePath);

}  // namespace hostdb
