#pragma once

// A library loaded as the host loads it, on a database of its own: start-up,
// a fresh substitute database from the schema (plus fixture SQL files), or one
// that exists already, the station settings naming its role password, and
// LibExit at the end.

#include "support/temp_dir.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

class LibraryFixture {
public:
    explicit LibraryFixture(const QStringList& fixtureFiles = {}, const QString& seed = {});
    // A database made before (a copy of a volume plant), its role password in the
    // file beside it, as `hostdb create` leaves them; nothing is created.
    struct Existing {};
    static constexpr Existing existing{};
    LibraryFixture(const QString& database, Existing);
    ~LibraryFixture();

    const QString& databasePath() const { return database_; }
    const QString& rolePasswordFile() const { return rolePasswordFile_; }
    // The connection text of DBSyncXE for this database.
    QByteArray connectionText(const QString& company = "1", const QString& user = "ZELTA") const;
    // Start-up, then DBSyncXE with connectionText().
    void connect(const QString& company = "1");
    // Writes station settings with extra lines and makes them current.
    void writeStationSettings(const QString& extra = {});
    // Runs SQL on the database through the substitute's own console connection.
    void runSql(const QString& sql) const;

    TempDir dir;

private:
    void useOwnStationSettings();

    QString database_;
    QString rolePasswordFile_;
    QByteArray oldStationIni_;
};

}  // namespace testsupport
