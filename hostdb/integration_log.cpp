#include "hostdb/integration_log.h"

#include "hostdb/files.h"
#include "hostdb/script.h"
#include "hostdb/sqlite_util.h"

#include "platform/core/owner_only.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QUrl>

#include <memory>

namespace hostdb {

namespace {

const char* kLogTable = "ZELTA_MAT__INTEGRACAO_LOG";
// Set on a session that wrote a row while its transaction held a read of the log.
const QString kCheckpointDue = QStringLiteral("INTEGRACAO_LOG.CHECKPOINT");

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Handle = std::unique_ptr<sqlite3, Closer>;

Handle open(const QString& path, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    Handle handle(db);
    if (rc != SQLITE_OK)
        throw data::sqlite::DatabaseError(QString("Não foi possível abrir o log de integração %1: %2")
                                              .arg(path, QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory")));
    sqlite3_busy_timeout(db, 30000);
    return handle;
}

}  // namespace

void createIntegrationLog(const QString& databasePath) {
    const QString path = integrationLogPath(databasePath);
    core::createOwnerOnlyFile(path);
    Handle db = open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sql::exec(db.get(), "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;");
    if (sql::tableExists(db.get(), kLogTable)) return;
    for (const QString& statement : splitStatements(readScript(schemaPath("log/ZELTA_MAT.sql"))))
        sql::exec(db.get(), data::sqlite::Engine::rewrite(statement));
}

void attachIntegrationLog(data::sqlite::Session& session) {
    const QString path = integrationLogPath(session.databasePath);
    if (!QFileInfo::exists(path)) createIntegrationLog(session.databasePath);
    QUrl uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    uri.setQuery("mode=ro");
    sql::Statement(session.db, "ATTACH DATABASE ?1 AS INTEGRACAO_LOG")
        .bind(1, core::Variant(uri.toString(QUrl::FullyEncoded)))
        .run();
    sql::exec(session.db, QString("CREATE TEMP VIEW %1 AS SELECT * FROM INTEGRACAO_LOG.%1").arg(kLogTable));
}

void writeIntegrationLog(data::sqlite::Session& session, const IntegrationLogRow& row) {
    const QString path = integrationLogPath(session.databasePath);
    if (!QFileInfo::exists(path)) createIntegrationLog(session.databasePath);
    Handle db = open(path, SQLITE_OPEN_READWRITE);
    // one statement: its own write transaction, so the id cannot be taken twice
    sql::Statement s(db.get(),
                     QString("INSERT INTO %1 (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, DATAHORA, IDENTIFICADOR, CHAVE,"
                             " SITUACAO, JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO, DATA_GRAVACAO)"
                             " SELECT IFNULL(MAX(ID_INTEGRACAO_LOG), 0) + 1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9 FROM %1")
                         .arg(kLogTable));
    s.bind(1, row.idIntegracaoRecurso).bind(2, row.dataHora).bind(3, row.identificador).bind(4, row.chave);
    s.bind(5, row.situacao).bind(6, row.jsonEnvio).bind(7, row.jsonRetorno).bind(8, row.mensagemRetorno);
    s.bind(9, core::Variant(row.dataGravacao));
    s.run();
    if (!sqlite3_get_autocommit(session.db)) session.values[kCheckpointDue] = core::Variant(true);
}

void checkpointIntegrationLog(data::sqlite::Session& session) noexcept {
    if (session.values.erase(kCheckpointDue) == 0) return;
    try {
        Handle db = open(integrationLogPath(session.databasePath), SQLITE_OPEN_READWRITE);
        // a new connection finds the file in WAL mode only at its first read
        sql::tableExists(db.get(), kLogTable);
        // passive: it never waits for another station, and the next one to log starts the WAL over
        sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } catch (...) {
        // the rows are written; a checkpoint missed now is made after the next transaction that logs
    }
}

}  // namespace hostdb
