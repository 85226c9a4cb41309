#include "tests/hostdb/fixture.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>

namespace hostdbtest {
namespace {

using core::Variant;
using data::sqlite::Bind;

class IntegrationLog : public Database {
protected:
    IntegrationLog() : Database({"integration_log.sql"}) {}

    // The client's call, in named notation as the service client writes it.
    static void log(data::sqlite::Engine& db, const QString& situation, const QString& reply) {
        db.execute("begin zelta_mat.pkg_integracao_log.inserir_log_ecotrace("
                   "id_integracao_recurso => :id_integracao_recurso, datahora => :datahora,"
                   " identificador => :identificador, chave => :chave, situacao => :situacao,"
                   " json_envio => :json_envio, json_retorno => :json_retorno, mensagem_retorno => :mensagem_retorno); end;",
                   {{"id_integracao_recurso", Variant(1)},
                    {"datahora", Variant("16/12/2025  10:15:00")},
                    {"identificador", Variant("ESTACAO01")},
                    {"chave", Variant(42)},
                    {"situacao", Variant(situation)},
                    {"json_envio", Variant(QString("{\"dados\": \"%1\"}").arg(QString(5000, 'x')))},
                    {"json_retorno", Variant(reply)},
                    {"mensagem_retorno", Variant("ok")}});
    }
};

TEST_F(IntegrationLog, RowsSurviveTheCallersRollbackAndAreReadableFromTheMainConnection) {
    auto db = connect();
    db->execute("INSERT INTO SUBST.CONFIG (NOME, VALOR) VALUES ('SYSDATE_FIXO', '2025-12-16 10:15:01')");
    db->begin();
    db->execute("DELETE FROM ZELTA_PEC.HISTORICO_ANOMALIA");
    log(*db, "Falha na Execução", "{\"error\": \"timeout\"}");
    log(*db, "Executada", "{\"success\": true}");
    db->rollback();

    EXPECT_EQ(value(*db, "SELECT COUNT(*) FROM ZELTA_PEC.HISTORICO_ANOMALIA").toInt(), 1);  // the caller's work is undone
    const auto r = db->execute(
        "SELECT ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, DATAHORA, IDENTIFICADOR, CHAVE, SITUACAO, LENGTH(JSON_ENVIO) L,"
        " JSON_RETORNO, MENSAGEM_RETORNO, DATA_GRAVACAO FROM ZELTA_MAT.INTEGRACAO_LOG ORDER BY ID_INTEGRACAO_LOG");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][0].toInt(), 1);
    EXPECT_EQ(r.rows[1][0].toInt(), 2);
    EXPECT_EQ(r.rows[0][1].toInt(), 1);
    EXPECT_EQ(r.rows[0][2].toString(), "16/12/2025  10:15:00");
    EXPECT_EQ(r.rows[0][3].toString(), "ESTACAO01");
    EXPECT_EQ(r.rows[0][4].toInt(), 42);
    EXPECT_EQ(r.rows[0][5].toString(), QString::fromUtf8("Falha na Execução"));
    EXPECT_EQ(r.rows[0][6].toInt(), 5013);
    EXPECT_EQ(r.rows[1][7].toString(), "{\"success\": true}");
    EXPECT_EQ(r.rows[1][8].toString(), "ok");
    EXPECT_EQ(r.rows[1][9].toString(), "2025-12-16 10:15:01");
    EXPECT_EQ(r.columns[9].declType, "DATE");

    // and another station sees them too
    auto other = connect();
    EXPECT_EQ(value(*other, "SELECT COUNT(*) FROM ZELTA_MAT.INTEGRACAO_LOG").toInt(), 2);
}

// The log is written outside the caller's transaction: another station sees the
// row before the caller commits, and writing it does not wait for the caller's
// own lock on the main file.
TEST_F(IntegrationLog, RowsAreVisibleBeforeTheCallerCommits) {
    auto db = connect();
    auto other = connect();
    db->begin();
    QElapsedTimer t;
    t.start();
    log(*db, "Executada", "{}");
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(value(*other, "SELECT COUNT(*) FROM ZELTA_MAT.INTEGRACAO_LOG").toInt(), 1);
    db->commit();
    EXPECT_EQ(value(*db, "SELECT COUNT(*) FROM ZELTA_MAT.INTEGRACAO_LOG").toInt(), 1);
}

// A station logs inside its own transaction, which holds a read of the attached
// log from BEGIN to COMMIT: the log's WAL must still start over, as the main
// file's does, or a shift of confirmations leaves it growing by every row.
TEST_F(IntegrationLog, TheLogsWalStaysBoundedOverAShiftOfConfirmations) {
    auto db = connect();
    auto other = connect();  // an idle station, which holds no read between its own statements
    const QString wal = created.integrationLogPath + "-wal";
    const int confirmations = 120;
    qint64 largest = 0;
    for (int i = 0; i < confirmations; ++i) {
        db->begin();
        db->execute("DELETE FROM ZELTA_PEC.HISTORICO_ANOMALIA WHERE ID_HISTORICO_ANOMALIA = 0");
        log(*db, "Falha na Execução", "{\"error\": \"timeout\"}");
        log(*db, "Executada", "{\"success\": true}");
        db->commit();
        largest = std::max(largest, QFileInfo(wal).size());
    }
    // every row is there, and the file never held more than a few confirmations of them
    EXPECT_EQ(value(*other, "SELECT COUNT(*) FROM ZELTA_MAT.INTEGRACAO_LOG").toInt(), 2 * confirmations);
    EXPECT_LT(largest, 1024 * 1024) << "each row is about 5 KB; unbounded, the WAL holds them all";

    // a transaction that rolls back after logging leaves the file bounded too
    for (int i = 0; i < confirmations; ++i) {
        db->begin();
        log(*db, "Falha na Execução", "{\"error\": \"timeout\"}");
        db->rollback();
        largest = std::max(largest, QFileInfo(wal).size());
    }
    EXPECT_EQ(value(*other, "SELECT COUNT(*) FROM ZELTA_MAT.INTEGRACAO_LOG").toInt(), 3 * confirmations);
    EXPECT_LT(largest, 1024 * 1024);
}

TEST_F(IntegrationLog, TheMainConnectionCannotWriteTheLog) {
    auto db = connect();
    EXPECT_THROW(db->execute("DELETE FROM ZELTA_MAT.INTEGRACAO_LOG"), data::sqlite::DatabaseError);
    EXPECT_THROW(db->execute("INSERT INTO INTEGRACAO_LOG.ZELTA_MAT__INTEGRACAO_LOG (ID_INTEGRACAO_LOG) VALUES (9)"),
                 data::sqlite::DatabaseError);
}

}  // namespace
}  // namespace hostdbtest
