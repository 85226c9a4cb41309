#pragma once

// tracedlots as the host drives it, on a database of the test's own: the
// host's connection (role, formats, company), start-up, DBSync with that
// handle, and LibExit at the end.

#include "platform/data/sqlite/engine.h"
#include "support/temp_dir.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace testsupport {

class HostSession {
public:
    // The database is made from the schema alone: a test loads the rows it reads.
    HostSession();
    // A database hostdb made (a copy of a volume plant), with its role password beside it.
    explicit HostSession(const QString& existingDatabase);
    ~HostSession();

    data::sqlite::Engine& engine() { return *engine_; }
    const QString& databasePath() const { return database_; }
    // Writes "*BDE*" + name rows into zelta.zelta_session, n_value as given.
    void addSessionRow(const QString& name, const QString& value, int nValue);
    // Start-up when not done yet, then DBSync with the host's handle.
    void sync();
    // The statements the host connection ran, joined by line breaks, since the last call.
    QString takeLog();

    TempDir dir;

private:
    void open();

    QString database_;
    QString rolePasswordFile_;
    QByteArray oldStationIni_;
    std::unique_ptr<data::sqlite::Engine> engine_;
    QStringList log_;
};

}  // namespace testsupport
