/*
 * Builds the paths of the schema and seed scripts under one data folder, and names the files kept
 * beside a database by adding a suffix to its path.
 */
#include "hostdb/files.h"

#include "platform/core/program_folder.h"

namespace hostdb {

QString dataDir() {
    const QString installed = core::underProgramFolder(QStringLiteral(HOSTDB_INSTALLED_DATA_DIR));
    // An empty installed path falls back to the source tree's folder.
    return installed.isEmpty() ? QStringLiteral(HOSTDB_SOURCE_DIR) : installed;
}

QString schemaPath(const QString& fileName) { return dataDir() + "/schema/" + fileName; }

QString seedPath(const QString& seedName) { return dataDir() + "/seed/" + seedName + ".sql"; }

QStringList schemaFiles() {
    return {"SUBST.sql",     "ZELTA.sql",     "ZELTA_FIS.sql", "ZELTA_FIN.sql", "ZELTA_FRO.sql",
            "ZELTA_MAT.sql", "ZELTA_VEN.sql", "ZELTA_PCP.sql", "ZELTA_PEC.sql"};
}

QString integrationLogPath(const QString& databasePath) { return databasePath + ".integracao_log"; }

QString rolePasswordPath(const QString& databasePath) { return databasePath + ".role_password"; }

}  // namespace hostdb
