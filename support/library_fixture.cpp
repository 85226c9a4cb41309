/*
 * Prepares a database for the library to load against. It is either newly created from the schema,
 * with an optional seed and fixture SQL scripts, or an existing file that is checked and
 * installed. Either way, station settings naming its role password file become current for the
 * fixture's life. connect() starts the library once and connects it with connectionText(); the
 * destructor finalises it and restores the former settings.
 */
#include "support/library_fixture.h"

#include "hostdb/files.h"
#include "hostdb/hostdb.h"
#include "hostdb/script.h"
#include "platform/core/station.h"
#include "platform/data/sqlite/engine.h"
#include "tracepoint/frame/U_Biblioteca.h"
#include "tracepoint/frame/U_Global_Library.h"

#include <QFile>

namespace testsupport {

LibraryFixture::LibraryFixture(const QStringList& fixtureFiles, const QString& seed) {
    const auto created = hostdb::createDatabase(dir.file("host.db"), seed);
    database_ = created.databasePath;
    rolePasswordFile_ = created.rolePasswordFile;
    useOwnStationSettings();
    for (const QString& file : fixtureFiles) {
        // Each script runs on its own connection, opened and closed per file, in the order given.
        data::sqlite::Engine engine(database_, "ZELTA", QString());
        hostdb::runScript(engine, sourcePath(file));
    }
}

LibraryFixture::LibraryFixture(const QString& database, Existing)
    : database_(database), rolePasswordFile_(hostdb::rolePasswordPath(database)) {
    hostdb::checkDatabaseFile(database_);
    hostdb::install();
    useOwnStationSettings();
}

void LibraryFixture::useOwnStationSettings() {
    // Saved only here, so later writeStationSettings calls still leave the original value for the
    // destructor to restore.
    oldStationIni_ = qgetenv("ZELTA_STATION_INI");
    qunsetenv("ZELTA_ROLE_PASSWORD");
    writeStationSettings();
}

LibraryFixture::~LibraryFixture() {
    if (Global_Library) FinalizaBiblioteca();
    qputenv("ZELTA_STATION_INI", oldStationIni_);
    core::StationSettings::reload();
}

QByteArray LibraryFixture::connectionText(const QString& company, const QString& user) const {
    // With the defaults this gives SERVER NAME=<database path>, USER NAME=ZELTA, an empty PASSWORD
    // and DEFAULT COMPANY=1, one per line.
    return ("SERVER NAME=" + database_ + "\nUSER NAME=" + user + "\nPASSWORD=\nDEFAULT COMPANY=" + company + "\n")
        .toUtf8();
}

void LibraryFixture::connect(const QString& company) {
    if (!Global_Library) InicializaBiblioteca();
    ConectaBiblioteca(connectionText(company).constData());
}

void LibraryFixture::writeStationSettings(const QString& extra) {
    // extra follows the [Security] lines, so it can add keys there or start further sections.
    const QString path =
        dir.write("station.ini", ("[Security]\nRolePasswordFile=" + rolePasswordFile_ + "\n" + extra).toUtf8());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qputenv("ZELTA_STATION_INI", path.toLocal8Bit());
    core::StationSettings::reload();
}

void LibraryFixture::runSql(const QString& sql) const {
    data::sqlite::Engine engine(database_, "ZELTA", QString());
    engine.execute(sql);
}

}  // namespace testsupport
