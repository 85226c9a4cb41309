/*
 * Tests of the host's package routines as the database engine provides them, each on a fresh
 * database built from the schema and routines.sql, plus one test of the demo seed. Each routine is
 * called through Engine::execute, either as a function in SELECT ... FROM DUAL or as a BEGIN ...
 * END block with named binds. The tests check the per-connection company set by SET_EMPRESA, the
 * rights and permissions that depend on the user, the functions that build lists of text, the rows
 * that procedures write, and the database clock set through SUBST.CONFIG. Two tests reach the raw
 * sqlite3 handle: one registers a function that moves the fixed clock in the middle of a
 * statement, and the other counts the runs of the statement a routine keeps prepared.
 */
#include "tests/hostdb/fixture.h"

#include "platform/core/format.h"

#include <QDate>
#include <map>
#include <sqlite3.h>

namespace hostdbtest {
namespace {

using core::Variant;
using data::sqlite::Bind;
using data::sqlite::DatabaseError;

// Each test gets its own database, with routines.sql applied on top of the schema.
class Routines : public Database {
protected:
    Routines() : Database({"routines.sql"}) {}
};

TEST_F(Routines, GetEmpresaIsNullUntilSetEmpresaAndPerConnection) {
    auto db = connect();
    // A new connection has no company set, so Get_Empresa is NULL.
    EXPECT_TRUE(value(*db, "select ZELTA.PKG_ZELTA.Get_Empresa EMPRESA from dual").isNull());

    // bound as a floating number, read back as an integer
    db->execute("BEGIN ZELTA.PKG_ZELTA.SET_EMPRESA(:empresa); END;", {{"empresa", Variant(2.0)}});
    const Variant company = value(*db, "select ZELTA.PKG_ZELTA.Get_Empresa EMPRESA from dual");
    EXPECT_EQ(company.type(), core::VarType::Int64);
    EXPECT_EQ(company.toInt(), 2);
    // Company 2 has a row but a NULL LOGOTIPO, so a Null value comes back; value() separately
    // checks that exactly one row was found.
    EXPECT_EQ(value(*db, "SELECT LOGOTIPO FROM ZELTA_FIS.EMPRESA WHERE CODIGO_EMPRESA = ZELTA.PKG_ZELTA.GET_EMPRESA").type(),
              core::VarType::Null);  // a row, without a logo
    EXPECT_EQ(value(*db, "select RAZAO_SOCIAL NOME from ZELTA_FIS.EMPRESA WHERE Codigo_Empresa=ZELTA.PKG_ZELTA.Get_Empresa")
                  .toString(),
              "FRIGORIFICO BOA VISTA - FILIAL RIO VERDE");

    // Setting the company again replaces the earlier value.
    db->execute("BEGIN ZELTA.PKG_ZELTA.SET_EMPRESA(:empresa); END;", {{"empresa", Variant(1)}});
    EXPECT_EQ(value(*db, "select ZELTA.PKG_ZELTA.Get_Empresa EMPRESA from dual").toInt(), 1);

    auto other = connect();
    // The company is kept per connection: a second connection to the same file still reads NULL.
    EXPECT_TRUE(value(*other, "select ZELTA.PKG_ZELTA.Get_Empresa EMPRESA from dual").isNull());

    // Binding NULL clears the company back to NULL.
    db->execute("BEGIN ZELTA.PKG_ZELTA.SET_EMPRESA(:empresa); END;", {{"empresa", Variant::Null()}});
    EXPECT_TRUE(value(*db, "select ZELTA.PKG_ZELTA.Get_Empresa EMPRESA from dual").isNull());
    EXPECT_NO_THROW(db->execute("BEGIN ZELTA.SET_NLS_PARAMETERS; END;"));
}

TEST_F(Routines, RightsComeFromTheUsersRowAndNullWithoutOne) {
    const char* rights =
        "SELECT zelta.pkg_zelta.get_NO_INSERT A, zelta.pkg_zelta.get_NO_UPDATE B, zelta.pkg_zelta.get_NO_DELETE C from DUAL";
    auto anyone = connect("OPERADOR");
    const auto none = anyone->execute(rights);
    // With no SUBST.USUARIO row for the user, all three rights are NULL.
    for (const auto& v : none.rows.at(0)) EXPECT_TRUE(v.isNull());

    auto db = connect();
    db->execute("INSERT INTO SUBST.USUARIO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES ('LIMITADO', 1, 0, NULL)");
    // The row is stored as LIMITADO and the login is "limitado", so the lookup finds the
    // upper-case row for a lower-case user name.
    auto limited = connect("limitado");
    const auto row = limited->execute(rights).rows[0];
    EXPECT_EQ(row[0].toInt(), 1);
    EXPECT_EQ(row[1].toInt(), 0);
    // A NULL right stays NULL, and NVL(..., 0) turns it into 0 as the callers read it.
    EXPECT_TRUE(row[2].isNull());
    EXPECT_EQ(value(*limited, "SELECT NVL(zelta.pkg_zelta.get_NO_DELETE,0) NO_DELETE from DUAL").toInt(), 0);
}

TEST_F(Routines, CompanyPermissionIsOneUnlessARowSaysZero) {
    const char* visible =
        "select codigo_empresa from zelta_fis.empresa where ZELTA.PERMISSAO_EMPRESA( empresa.codigo_empresa) = 1 "
        "order by codigo_empresa";
    auto anyone = connect("OPERADOR");
    // Without a row that denies a company, PERMISSAO_EMPRESA returns 1, so OPERADOR sees both
    // companies.
    EXPECT_EQ(anyone->execute(visible).rows.size(), 2u);
    auto restricted = connect("CONSULTA");  // the fixture denies company 2
    const auto rows = restricted->execute(visible).rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toInt(), 1);
}

TEST_F(Routines, MensagemErroTranslatesStripsTheCodeOrKeepsTheText) {
    auto db = connect();
    struct Case { Variant in; const char* expected; };
    // ORA-00001 is turned into a fixed Portuguese message. ORA-20001 loses its code and ": " but
    // keeps its later lines. Text without a code passes through unchanged, and NULL stays NULL.
    const Case cases[] = {
        {Variant("ORA-00001: unique constraint (ZELTA_PEC.PK) violated"), "Registro duplicado: já existe um registro com esta chave."},
        {Variant("ORA-20001: Lote fechado\nLinha 2"), "Lote fechado\nLinha 2"},
        {Variant("Falha sem código"), "Falha sem código"},
        {Variant::Null(), nullptr},
    };
    for (const auto& c : cases) {
        // The argument is bound by the positional name :1.
        const Variant out = value(*db, "select zelta.pkg_erro.mensagem_erro(:1) mensagem from dual", {{"1", c.in}});
        if (!c.expected)
            EXPECT_TRUE(out.isNull());
        else
            EXPECT_EQ(out.toString(), QString::fromUtf8(c.expected)) << c.in.toString().toStdString();
    }
}

TEST_F(Routines, LotFunctionsDescribeTheirLots) {
    auto db = connect();
    // All ten calls sit in one row of DUAL, so each function runs once, with literal ids from
    // routines.sql.
    const auto r = db->execute(
        "SELECT ZELTA_PEC.PKG_LOTE_ABATE.CURRAIS(401) C, ZELTA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(401) NL,"
        " ZELTA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA(102) N, ZELTA_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE(403) PL,"
        " ZELTA_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL(103) P, ZELTA_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(101, NULL, 401) EL,"
        " ZELTA_PEC.PKG_ESPECIE_GADO.ESPECIE_GADO(103, NULL, NULL) EO,"
        " ZELTA_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, 0, 403) D1,"
        " ZELTA_PEC.PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(0, 0, 401) D2,"
        " ZELTA_PEC.PKG_LOTE_ABATE.CURRAIS(999) NONE"
        " FROM DUAL");
    const auto& row = r.rows.at(0);
    // Several values are joined with ", ".
    EXPECT_EQ(row[0].toString(), "C01, C02");
    EXPECT_EQ(row[1].toString(), "JOAO BATISTA FERREIRA");
    EXPECT_EQ(row[2].toString(), "AGROPECUARIA SANTA RITA LTDA");
    EXPECT_EQ(row[3].toString(), "FAZENDA BOA ESPERANCA");
    EXPECT_EQ(row[4].toString(), "FAZENDA TRES IRMAOS");
    EXPECT_EQ(row[5].toString(), "BOI, NOVILHA");
    EXPECT_EQ(row[6].toString(), "BOI, VACA");
    EXPECT_EQ(row[7].toInt(), 3);
    // For lot 401 the function gives NULL where lot 403 gives 3, and CURRAIS of the unknown lot
    // 999 is NULL, not an empty string.
    EXPECT_TRUE(row[8].isNull());
    EXPECT_TRUE(row[9].isNull());
}

TEST_F(Routines, ConcatenatingFunctionsOfPermitsDiasAndInvoices) {
    auto db = connect();
    const auto row = db->execute(
        "SELECT zelta_pec.pkg_nota_fiscal_produtor.CONCATENA_NOTA_PRODUTOR(101) NF,"
        " ZELTA_PEC.PKG_GTA.CONCATENA_SEQUENCIA_LOTE(202) S1, ZELTA_PEC.PKG_GTA.CONCATENA_SEQUENCIA_LOTE(206) S2,"
        " ZELTA_PEC.PKG_GTA.CONCATENA_MOTIVOS_DESCLAS(6) M,"
        " zelta_pec.pkg_historico_anomalia_dia.concatena_anomalias_dia(6) A,"
        " zelta_pec.pkg_historico_anomalia_dia.concatena_anomalias_dia(1) A0,"
        " ZELTA_PEC.PKG_ITEM_RECEBIMENTO_GADO.ESPECIE_GADO_RECEBIMENTO(204, NULL) E1,"
        " ZELTA_PEC.PKG_ITEM_RECEBIMENTO_GADO.ESPECIE_GADO_RECEBIMENTO(201, 401) E2"
        " FROM DUAL").rows.at(0);
    // Invoice numbers are joined with a bare comma, unlike the ", " of the other functions.
    EXPECT_EQ(row[0].toString(), "1234,1235");
    EXPECT_EQ(row[1].toString(), "2");
    EXPECT_EQ(row[2].toString(), "1");
    EXPECT_EQ(row[3].toString(), "CRONOL - CRONOLOGIA DENTARIA FORA DA FAIXA DO DESTINO, I#D.I.A. - IDADE NAO CONFERE COM A D.I.A.");
    EXPECT_EQ(row[4].toString(), "CRONOL, I#D.I.A.");
    // Id 1 has no anomalies, so the list is NULL, not an empty string.
    EXPECT_TRUE(row[5].isNull());
    EXPECT_EQ(row[6].toString(), "BOI, VACA");
    EXPECT_EQ(row[7].toString(), "BOI, NOVILHA");
}

TEST_F(Routines, LayoutUseAndPermitCloseAndReopenAreRecorded) {
    // Connected as "supervisor"; the closing user is recorded upper-cased, as SUPERVISOR.
    auto db = connect("supervisor");
    // The fixed clock makes the recorded dates exact, so they can be compared as text.
    db->execute("INSERT INTO SUBST.CONFIG (NOME, VALOR) VALUES ('SYSDATE_FIXO', '2024-05-10 14:30:00')");
    // The block has spaces and newlines around it and the id is bound as 1.0, yet layout 1 is
    // still found.
    db->execute(" begin \n   zelta_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); \n end; ",
                {{"id_layout_exp", Variant(1.0)}});
    EXPECT_EQ(value(*db, "SELECT DATA_UTILIZACAO FROM ZELTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 1").toString(),
              "2024-05-10 14:30:00");
    EXPECT_TRUE(value(*db, "SELECT DATA_UTILIZACAO FROM ZELTA_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = 2").isNull());
    // an unknown layout is no error
    EXPECT_NO_THROW(db->execute(" begin zelta_ven.pkg_layout_exp.setar_data_utilizacao(:id); end; ", {{"id", Variant(77)}}));

    // The COMMIT inside the block is accepted along with the call.
    db->execute(" begin \n  zelta_pec.pkg_gta.fechar_gta(:id_gta); \n  commit ;\n end;", {{"id_gta", Variant(2)}});
    auto row = db->execute("SELECT FECHADO, DATA_FECHAMENTO, USUARIO_FECHAMENTO FROM ZELTA_PEC.GTA WHERE ID_GTA = 2").rows.at(0);
    EXPECT_EQ(row[0].toInt(), 1);
    EXPECT_EQ(row[1].toString(), "2024-05-10 14:30:00");
    EXPECT_EQ(row[2].toString(), "SUPERVISOR");

    // Reopening sets FECHADO back to 0 and clears the closing date and user.
    db->execute(" begin \n  zelta_pec.pkg_gta.reabrir_gta(:id_gta); \n  commit ;\n end;", {{"id_gta", Variant(2)}});
    row = db->execute("SELECT FECHADO, DATA_FECHAMENTO, USUARIO_FECHAMENTO FROM ZELTA_PEC.GTA WHERE ID_GTA = 2").rows.at(0);
    EXPECT_EQ(row[0].toInt(), 0);
    EXPECT_TRUE(row[1].isNull());
    EXPECT_TRUE(row[2].isNull());
}

TEST_F(Routines, InconsistencyRoutinesLeaveTheTableToTheBlock) {
    auto db = connect();
    // grava_inconsistencia adds one row to the table.
    db->execute("BEGIN  ZELTA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    EXPECT_EQ(value(*db, "SELECT COUNT(*) FROM ZELTA_FIS.INCONSISTENCIA_CONTABILIZACAO").toInt(), 1);
    // A DELETE without FROM is accepted, and after the whole block the table is empty.
    db->execute("BEGIN  ZELTA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE ZELTA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    EXPECT_EQ(value(*db, "SELECT COUNT(*) FROM ZELTA_FIS.INCONSISTENCIA_CONTABILIZACAO").toInt(), 0);
}

TEST_F(Routines, AnUnknownRoutineIsAnError) {
    auto db = connect();
    // An unknown function, an unknown procedure, and a known procedure called with too many
    // arguments all raise DatabaseError.
    EXPECT_THROW(db->execute("select ZELTA.PKG_ZELTA.NAO_EXISTE from dual"), DatabaseError);
    EXPECT_THROW(db->execute("BEGIN ZELTA.PKG_ZELTA.NAO_EXISTE(1); END;"), DatabaseError);
    EXPECT_THROW(db->execute("BEGIN ZELTA.PKG_ZELTA.SET_EMPRESA(1, 2); END;"), DatabaseError);
}

TEST_F(Routines, TheDatabaseClockIsFixedOrOffset) {
    auto db = connect();
    const char* now = "SELECT SYSDATE \"Data\" FROM DUAL";

    db->execute("INSERT INTO SUBST.CONFIG (NOME, VALOR) VALUES ('SYSDATE_FIXO', '2024-02-29 23:59:59')");
    // A fixed value is returned exactly as stored, even on a leap day at the last second.
    EXPECT_EQ(value(*db, now).toString(), "2024-02-29 23:59:59");
    // Removed so that the next read is not the fixed value.
    db->execute("DELETE SUBST.CONFIG WHERE NOME = 'SYSDATE_FIXO'");

    // three hours ahead, to the second
    db->execute("INSERT INTO SUBST.CONFIG (NOME, VALOR) VALUES ('SYSDATE_OFFSET_SECONDS', '10800')");
    // The read is bracketed by now plus 10800 s, taken just before and just after it, with one
    // second of slack below because the text holds whole seconds only.
    const QDateTime before = QDateTime::currentDateTime().addSecs(10800);
    const QDateTime read = QDateTime::fromString(value(*db, now).toString(), "yyyy-MM-dd HH:mm:ss");
    const QDateTime after = QDateTime::currentDateTime().addSecs(10800);
    ASSERT_TRUE(read.isValid());
    EXPECT_GE(read.toSecsSinceEpoch(), before.toSecsSinceEpoch() - 1);
    EXPECT_LE(read.toSecsSinceEpoch(), after.toSecsSinceEpoch());

    db->execute("UPDATE SUBST.CONFIG SET VALOR = 'amanhã' WHERE NOME = 'SYSDATE_OFFSET_SECONDS'");
    // An offset that is not a number makes every SYSDATE read an error.
    EXPECT_THROW(db->execute(now), DatabaseError);
}

// A function of the test's own that moves the database's fixed clock a day on at every call.
void dayOn(sqlite3_context* ctx, int, sqlite3_value**) {
    // The user data is the test's counter. Each call adds one and sets the fixed clock to 1 May
    // 2024 plus that many days, at 10:00, so the first call writes 2024-05-02 10:00:00.
    auto* day = static_cast<int*>(sqlite3_user_data(ctx));
    const QByteArray fixed = QDate(2024, 5, 1).addDays(++*day).toString("yyyy-MM-dd 10:00:00").toUtf8();
    sqlite3_stmt* s = nullptr;
    // This statement goes straight to sqlite3 and not through the engine, so it names the stored
    // table SUBST__CONFIG.
    sqlite3_prepare_v2(sqlite3_context_db_handle(ctx),
                       "UPDATE SUBST__CONFIG SET VALOR = ?1 WHERE NOME = 'SYSDATE_FIXO'", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, fixed.constData(), -1, SQLITE_TRANSIENT);
    const int rc = sqlite3_step(s);
    sqlite3_finalize(s);
    // The counter is returned only when the update finished. Otherwise the statement that called
    // the function fails with the given error.
    if (rc == SQLITE_DONE)
        sqlite3_result_int(ctx, *day);
    else
        sqlite3_result_error(ctx, "the clock did not move", -1);
}

// The clock moves between the rows of one statement: every row and every
// SYSDATE of it still see the instant its first row read; its next run reads again.
TEST_F(Routines, SysdateIsOneInstantForAWholeStatement) {
    auto db = connect();
    int day = 0;
    // Registered on the engine's raw handle with &day as user data, so the counter lives in this
    // test's frame.
    ASSERT_EQ(sqlite3_create_function_v2(db->session().db, "DIA_SEGUINTE", 0, SQLITE_UTF8, &day, dayOn, nullptr,
                                         nullptr, nullptr),
              SQLITE_OK);
    db->execute("INSERT INTO SUBST.CONFIG (NOME, VALOR) VALUES ('SYSDATE_FIXO', '2024-05-01 10:00:00')");
    const char* query =
        "SELECT DIA_SEGUINTE() N, SYSDATE A, NVL(SYSDATE, SYSDATE) B FROM ZELTA_PEC.LOTE_ABATE ORDER BY ID_LOTE_ABATE";

    const auto first = db->execute(query);
    ASSERT_EQ(first.rows.size(), 4u);
    // There are four lots, so the clock moves four times, to days 2 through 5, within the one
    // statement.
    EXPECT_EQ(day, 4) << "the clock moved at every row";
    for (const auto& row : first.rows) {
        SCOPED_TRACE(row[0].toInt());
        // Each row, and both SYSDATEs inside NVL, keep the first row's read. The first row's
        // DIA_SEGUINTE had already moved the clock, so that read is 2024-05-02.
        EXPECT_EQ(row[1].toString(), "2024-05-02 10:00:00");
        EXPECT_EQ(row[2].toString(), "2024-05-02 10:00:00");
    }
    // the same statement run again, the one the engine kept prepared
    const auto second = db->execute(query);
    ASSERT_EQ(second.rows.size(), 4u);
    // The first run left the clock at day 4. The second run's first row moves it to day 5,
    // 2024-05-06, and the kept statement must read it again instead of reusing 2024-05-02.
    for (const auto& row : second.rows) EXPECT_EQ(row[1].toString(), "2024-05-06 10:00:00");
    // After the second run the counter is 8, so the clock stands at 2024-05-09.
    EXPECT_EQ(value(*db, "SELECT SYSDATE FROM DUAL").toString(), "2024-05-09 10:00:00");
}

// The lot's corrals of every lot of a query: each row's own answer, from one
// statement the connection prepared once and ran once per row.
TEST_F(Routines, ARoutineRunsOneKeptStatementForEveryRow) {
    auto db = connect();
    const char* query =
        "SELECT ID_LOTE_ABATE, ZELTA_PEC.PKG_LOTE_ABATE.CURRAIS(ID_LOTE_ABATE) C"
        " FROM ZELTA_PEC.LOTE_ABATE ORDER BY ID_LOTE_ABATE";
    const auto corrals = [&] {
        std::map<int, QString> out;
        // Maps each lot id to the text of its corrals.
        for (const auto& row : db->execute(query).rows) out[row[0].toInt()] = row[1].toString();
        return out;
    };
    const auto runsOfTheRoutine = [&] {
        int runs = 0, statements = 0;
        // Walks every statement the connection has prepared, and sums the runs of the routine's
        // corral lookup.
        for (sqlite3_stmt* s = sqlite3_next_stmt(db->session().db, nullptr); s;
             s = sqlite3_next_stmt(db->session().db, s))
            if (QString::fromUtf8(sqlite3_sql(s))
                    .startsWith("SELECT DISTINCT CURRAL FROM ZELTA_PEC__LOTE_ABATE_CURRAL")) {
                // The reset flag is 0, so the run count adds up across queries rather than
                // starting again.
                runs += sqlite3_stmt_status(s, SQLITE_STMTSTATUS_RUN, 0);
                ++statements;
            }
        // Exactly one such statement exists, so the routine reuses one prepared statement instead
        // of preparing a new one for each row.
        EXPECT_EQ(statements, 1);
        return runs;
    };

    auto found = corrals();
    EXPECT_EQ(found[401], "C01, C02");
    EXPECT_EQ(found[402], "C03");
    EXPECT_EQ(found[390], "C07");
    // Four lots give four runs.
    EXPECT_EQ(runsOfTheRoutine(), 4);

    // what changed since is seen at the next run
    db->execute(
        "INSERT INTO ZELTA_PEC.LOTE_ABATE_CURRAL (ID_LOTE_ABATE, ID_ITEM_RECEBIMENTO_GADO, CURRAL, QUANTIDADE)"
        " VALUES (390, 301, 'C06', 1)");
    found = corrals();
    // The new C06 shows at the next run, sorted before C07.
    EXPECT_EQ(found[390], "C06, C07");
    EXPECT_EQ(found[401], "C01, C02");
    // The second query over the same four lots takes the running count from 4 to 8.
    EXPECT_EQ(runsOfTheRoutine(), 8);
}

// of the demo seed itself
TEST_F(DemoDatabase, SeedDatesFollowTheDayItWasCreated) {
    auto db = connect();
    const QString today = QDate::currentDate().toString("yyyy-MM-dd") + " 00:00:00";
    // The seed dates its rows at midnight of the day it was created: five LOTE_ABATE rows and
    // three REGISTRO_ABATE rows carry today's date.
    EXPECT_EQ(value(*db, "SELECT COUNT(*) FROM ZELTA_PEC.LOTE_ABATE WHERE DATA = :DATA", {{"DATA", Variant(today)}}).toInt(), 5);
    EXPECT_EQ(value(*db, "SELECT COUNT(*) FROM ZELTA_PEC.REGISTRO_ABATE WHERE DATA_ABATE = :DATA", {{"DATA", Variant(today)}})
                  .toInt(),
              3);
}

}  // namespace
}  // namespace hostdbtest
