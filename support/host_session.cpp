/*
 * Runs the library on a SQLite database kept in a temporary directory, either created from the
 * schema or opened from an existing file. open() points the station settings at that database,
 * opens the host connection, and runs the role, NLS and company statements. sync() initialises the
 * library on first use and hands it that connection. The destructor finalises the library and
 * restores the previous station settings.
 */
#include "support/host_session.h"

#include "hostdb/files.h"
#include "hostdb/hostdb.h"
#include "platform/core/station.h"
#include "tracedlots/entry/U_Biblioteca.h"
#include "tracedlots/entry/U_Datamodule_Library.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QFile>
#include <QFileInfo>

namespace testsupport {

HostSession::HostSession() {
    const auto created = hostdb::createDatabase(dir.file("host.db"));
    database_ = created.databasePath;
    rolePasswordFile_ = created.rolePasswordFile;
    open();
}

HostSession::HostSession(const QString& existingDatabase)
    : database_(QFileInfo(existingDatabase).absoluteFilePath()),
      rolePasswordFile_(hostdb::rolePasswordPath(database_)) {
    hostdb::checkDatabaseFile(database_);
    hostdb::install();
    open();
}

void HostSession::open() {
    // Saved before it is overwritten, so the destructor can put this value back.
    oldStationIni_ = qgetenv("ZELTA_STATION_INI");
    // Unset for the session's life; the destructor does not restore it.
    qunsetenv("ZELTA_ROLE_PASSWORD");
    const QString ini = dir.write("station.ini", ("[Security]\nRolePasswordFile=" + rolePasswordFile_ +
                                                  "\n[Database]\nServerName=" + database_ + "\nUserName=ZELTA\n")
                                                     .toUtf8());
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qputenv("ZELTA_STATION_INI", ini.toLocal8Bit());
    core::StationSettings::reload();
    setPastaExecutavel(dir.path());

    // The password argument is empty; the role is enabled afterwards by the SET ROLE statement.
    engine_ = std::make_unique<data::sqlite::Engine>(database_, "ZELTA", QString());
    engine_->execute("SET ROLE ZELTA_USER IDENTIFIED BY " + core::StationSettings::current().checkedRolePassword());
    engine_->execute("BEGIN ZELTA.SET_NLS_PARAMETERS; END;");
    engine_->execute("BEGIN ZELTA.PKG_ZELTA.SET_EMPRESA(:empresa); END;", {{"empresa", 1.0}});
    // Installed only after the set-up statements, so the log begins with what runs after open().
    engine_->setObserver([this](const data::LoggedStatement& s) { log_ << s.sql; });
}

HostSession::~HostSession() {
    if (DataModule_Library) FinalizaBiblioteca();
    // The engine is dropped after the library is finalised and before the station settings are
    // restored.
    engine_.reset();
    setPastaExecutavel({});
    qputenv("ZELTA_STATION_INI", oldStationIni_);
    core::StationSettings::reload();
}

void HostSession::addSessionRow(const QString& name, const QString& value, int nValue) {
    engine_->execute("insert into zelta.zelta_session (name, c_value, n_value) values (:n, :c, :v)",
                     {{"n", "*BDE*" + name}, {"c", value}, {"v", nValue}});
}

void HostSession::sync() {
    if (!DataModule_Library) InicializaBiblioteca();
    // the handle goes as the host's data::Engine, which is what the library reads back
    SincronizaBanco(static_cast<data::Engine*>(engine_.get()));
}

QString HostSession::takeLog() {
    const QString text = log_.join('\n');
    log_.clear();
    return text;
}

}  // namespace testsupport
