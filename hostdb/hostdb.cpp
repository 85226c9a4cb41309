/*
 * Creates and checks this tool's database files. createDatabase installs the routines and checks
 * the path and seed. It then makes the integration log and, in one Engine transaction, runs the
 * schema scripts, stores the role password's hash and runs the seed. The plain password is written
 * only after the engine closes, and any failure removes every file made. checkDatabaseFile reads a
 * file without creating anything beside it and accepts only one holding SUBST__CONFIG.
 */
#include "hostdb/hostdb.h"

#include "hostdb/extension.h"
#include "hostdb/files.h"
#include "hostdb/integration_log.h"
#include "hostdb/script.h"
#include "hostdb/secrets.h"
#include "hostdb/sqlite_util.h"
#include "hostdb/volume_seed.h"

#include "platform/core/clock.h"
#include "platform/core/format.h"
#include "platform/core/owner_only.h"
#include "platform/core/station.h"
#include "platform/data/sqlite/untouched.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <sqlite3.h>

namespace hostdb {

using data::sqlite::Bind;

void install() {
    // A HostExtension that is already set is kept, so repeated calls change nothing; any other
    // extension is replaced.
    if (std::dynamic_pointer_cast<HostExtension>(data::sqlite::extension())) return;
    data::sqlite::setExtension(std::make_shared<HostExtension>());
}

namespace {

// What the seed writes relative to where and when it is created: today's
// schedule, and the settings of this computer's station.
std::vector<Bind> seedValues() {
    const QDate today = core::fromTDateTime(core::today()).date();
    // Each date becomes the platform's date-time Variant; addMonths clamps to the month's last day
    // when the day does not exist in that month.
    auto day = [](const QDate& d) { return core::Variant::dateTime(core::encodeDate(d.year(), d.month(), d.day())); };
    // ESTACAO_LOCAL is the computer name, upper-cased and cut to at most 15 characters.
    return {
        {"HOJE", day(today)},
        {"ONTEM", day(today.addDays(-1))},
        {"AMANHA", day(today.addDays(1))},
        {"HA_3_DIAS", day(today.addDays(-3))},
        {"HA_10_DIAS", day(today.addDays(-10))},
        {"DAQUI_5_DIAS", day(today.addDays(5))},
        {"HA_90_DIAS", day(today.addDays(-90))},
        {"HA_20_MESES", day(today.addMonths(-20))},
        {"HA_26_MESES", day(today.addMonths(-26))},
        {"HA_30_MESES", day(today.addMonths(-30))},
        {"HA_38_MESES", day(today.addMonths(-38))},
        {"ESTACAO_LOCAL", core::Variant(core::computerName().toUpper().left(15))},
    };
}

}  // namespace

CreatedDatabase createDatabase(const QString& path, const QString& seed, const SeedOptions& options) {
    install();
    // Every side file's name comes from this absolute path, so the result does not depend on the
    // working directory.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (QFileInfo::exists(absolute))
        throw core::Exception(QString("O banco %1 já existe; escolha outro arquivo.").arg(absolute));
    // The volume seed runs the demo script first and then seedVolume on top of it.
    const bool volume = seed == QLatin1String("volume");
    QString seedFile;
    if (!seed.isEmpty()) {
        seedFile = seedPath(volume ? QStringLiteral("demo") : seed);
        if (!QFileInfo::exists(seedFile)) throw core::Exception(QString("Carga de dados desconhecida: %1").arg(seed));
    }

    // Filled in before the try, so the cleanup below knows every name it may have to remove.
    CreatedDatabase created{absolute, integrationLogPath(absolute), rolePasswordPath(absolute)};
    try {
        createIntegrationLog(absolute);
        const QString rolePassword = generateRolePassword();
        {
            data::sqlite::Engine engine(absolute, "HOSTDB", QString(), true);
            // One transaction: the schema, password hash, seed and volume data are committed
            // together or not at all.
            engine.begin();
            for (const QString& file : schemaFiles()) runScript(engine, schemaPath(file));
            // Only the hash goes into the database; the plain password goes only to the owner-only
            // file written later.
            engine.execute("INSERT INTO SUBST.CONFIG (NOME, VALOR) VALUES ('ROLE_PASSWORD_HASH', :HASH)",
                           {{"HASH", core::Variant(passwordHash(rolePassword, kGeneratedSecretIterations))}});
            if (!seedFile.isEmpty()) runScript(engine, seedFile, seedValues());
            if (volume) seedVolume(engine, options.years);
            engine.commit();
            if (volume) {
                // a host's database at this volume is analysed: the plans are the ones its statistics give
                // (the plant's own tables: the integration log is attached read-only)
                sql::exec(engine.handle(), "ANALYZE main");
                // the write-ahead log of a generated plant is as big as the plant
                sqlite3_wal_checkpoint_v2(engine.handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
            }
        }
        // Written last, so a password file exists only beside a fully committed database; a
        // failure here still removes everything.
        core::writeOwnerOnlyFile(created.rolePasswordFile, rolePassword.toUtf8() + "\n");
    } catch (...) {
        // a half-made database must not be mistaken for a good one
        for (const QString& file : {absolute, absolute + "-wal", absolute + "-shm", absolute + "-journal",
                                    created.integrationLogPath, created.integrationLogPath + "-wal",
                                    created.integrationLogPath + "-shm", created.rolePasswordFile, absolute + "-turns"})
            QFile::remove(file);
        // The original exception reaches the caller once the files are gone; removing a file that
        // was never made just fails quietly.
        throw;
    }
    return created;
}

// The checks run from cheapest to costliest: existence, a regular non-empty file, the 16-byte
// SQLite header with its terminating NUL, and then the SUBST__CONFIG table.
void checkDatabaseFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        throw core::Exception(QString("O banco %1 não existe; crie-o com: hostdb create %1 --seed demo").arg(path));
    const QString notOurs = QString("%1 não é um banco de dados deste sistema (um banco novo: hostdb create ARQUIVO).");
    if (!info.isFile() || info.size() == 0) throw core::Exception(notOurs.arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(16) != QByteArray("SQLite format 3", 16))
        throw core::Exception(notOurs.arg(path));
    bool ours = false;
    sqlite3* db = nullptr;
    try {
        // a file refused here gets nothing made beside it
        db = data::sqlite::openUntouched(path);
        ours = sql::tableExists(db, "SUBST__CONFIG");
    } catch (const std::exception&) {
        // unreadable as a database: not ours either
    }
    // Reached both on success and after a caught failure; sqlite3_close_v2 on a null handle does
    // nothing.
    sqlite3_close_v2(db);
    if (!ours) throw core::Exception(notOurs.arg(path));
}

}  // namespace hostdb
