#pragma once

// The integration log lives in its own database file beside the main one
// (files.h: integrationLogPath). The log routine writes each row through a
// connection of its own, in its own transaction, so the row stays when the
// caller rolls back. Every main connection attaches the file read-only and sees
// the table through a temporary view under the host's name
// (ZELTA_MAT.INTEGRACAO_LOG). Read-only matters: BEGIN IMMEDIATE on the main
// connection would otherwise take the log file's write lock too and the log
// writer would wait for the caller's commit.
//
// The attached log is read from the caller's BEGIN to its COMMIT, and SQLite
// cannot start a WAL over while a reader holds a snapshot of it: checkpointed
// only while the caller's transaction runs, the log's WAL would keep every row.
// So the session that logged inside a transaction checkpoints the log once the
// transaction has ended, before the next station's turn.

#include "platform/core/variant.h"
#include "platform/data/sqlite/engine.h"

#include <QString>

namespace hostdb {

struct IntegrationLogRow {
    core::Variant idIntegracaoRecurso, dataHora, identificador, chave, situacao, jsonEnvio, jsonRetorno,
        mensagemRetorno;
    QString dataGravacao;  // 'YYYY-MM-DD HH:MM:SS'
};

// Creates the log file with its table; nothing when it exists.
void createIntegrationLog(const QString& databasePath);
// Attaches the log to a new main connection and creates the view.
void attachIntegrationLog(data::sqlite::Session& session);
void writeIntegrationLog(data::sqlite::Session& session, const IntegrationLogRow& row);
// After the session's transaction: checkpoints the log when the session wrote to it meanwhile.
void checkpointIntegrationLog(data::sqlite::Session& session) noexcept;

}  // namespace hostdb
