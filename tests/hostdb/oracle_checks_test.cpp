// What the host's database refuses is refused here too, with the host's error
// code, and a refused statement keeps nothing; what it converts is still taken.

#include "tests/hostdb/fixture.h"

#include "platform/core/format.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/data/statement_log.h"


namespace hostdbtest {
namespace {

using core::Variant;

// One statement for data::Query: its binds, set by parameter name, and either the expected start
// of the error message or nullptr when the statement must change exactly one row.
struct Case {
    const char* name;
    const char* sql;
    std::vector<data::sqlite::Bind> binds;
    const char* error;  // the host's code; nullptr when the statement is taken
};

// Each statement would change DIA 1 or add a DIA; a refusal leaves DIA as it was.
const std::vector<Case>& cases() {
    // Built once and kept for the life of the process, since the test walks the list twice. Where
    // the expected text is a whole message, it must match from the start; where it is a bare code,
    // only the code is checked. 99999.5 is refused because it rounds to 100000, six digits. In
    // "one bad row of three", rows 901 and 902 are fine and only 903 fails, yet none of them may
    // stay. Each accepted case touches only DIA 1, so it affects one row.
    static const std::vector<Case> list = {
        {"text into a NUMBER(10)", "UPDATE ZELTA_PEC.DIA SET ID_GTA = :V WHERE ID_DIA = 1", {{"V", Variant("abc")}},
         "ORA-01722"},
        {"61 characters into VARCHAR2(60)",
         "INSERT INTO ZELTA_PEC.RACA (ID_RACA, DESCRICAO) VALUES (900, :V)", {{"V", Variant(QString(61, 'x'))}},
         "ORA-12899: value too large for column \"ZELTA_PEC\".\"RACA\".\"DESCRICAO\" (maximum: 60)"},
        {"MF into VARCHAR2(1)", "UPDATE ZELTA_PEC.DIA SET SEXO = 'MF' WHERE ID_DIA = 1", {},
         "ORA-12899: value too large for column \"ZELTA_PEC\".\"DIA\".\"SEXO\" (maximum: 1)"},
        {"123456 into NUMBER(5)", "UPDATE ZELTA_PEC.DIA SET IDADE_MESES = 123456 WHERE ID_DIA = 1", {}, "ORA-01438"},
        {"99999.5 rounds past NUMBER(5)", "UPDATE ZELTA_PEC.DIA SET IDADE_MESES = 99999.5 WHERE ID_DIA = 1", {},
         "ORA-01438"},
        {"a word into a DATE", "UPDATE ZELTA_PEC.DIA SET DATA_NASCIMENTO = 'yesterday' WHERE ID_DIA = 1", {},
         "ORA-01861"},
        {"30 February into a DATE",
         "UPDATE ZELTA_PEC.DIA SET DATA_NASCIMENTO = '2024-02-30 00:00:00' WHERE ID_DIA = 1", {}, "ORA-01861"},
        {"a number into a DATE", "UPDATE ZELTA_PEC.DIA SET DATA_NASCIMENTO = 20240105 WHERE ID_DIA = 1", {},
         "ORA-00932"},
        {"NULL key", "INSERT INTO ZELTA_PEC.DIA (ID_DIA, NUMERO_DIA) VALUES (NULL, 'X')", {},
         "ORA-01400: cannot insert NULL into (\"ZELTA_PEC\".\"DIA\".\"ID_DIA\")"},
        {"key set to NULL", "UPDATE ZELTA_PEC.DIA SET ID_DIA = NULL WHERE ID_DIA = 1", {},
         "ORA-01407: cannot update (\"ZELTA_PEC\".\"DIA\".\"ID_DIA\") to NULL"},
        {"repeated key", "INSERT INTO ZELTA_PEC.DIA (ID_DIA, NUMERO_DIA) VALUES (1, 'X')", {},
         "ORA-00001: unique constraint (ZELTA_PEC.PK_DIA) violated"},
        {"one bad row of three", "INSERT INTO ZELTA_PEC.DIA (ID_DIA, SEXO) SELECT 900 + ID_DIA, "
         "CASE WHEN ID_DIA = 3 THEN 'MF' ELSE 'M' END FROM ZELTA_PEC.DIA WHERE ID_DIA <= 3", {}, "ORA-12899"},
        {"division by zero", "UPDATE ZELTA_PEC.DIA SET IDADE_MESES = IDADE_MESES / 0 WHERE ID_DIA = 1", {},
         "ORA-01476: divisor is equal to zero"},
        {"arithmetic on a word", "UPDATE ZELTA_PEC.DIA SET IDADE_MESES = 'a' + 1 WHERE ID_DIA = 1", {},
         "ORA-01722"},
        {"arithmetic on a bound word", "UPDATE ZELTA_PEC.DIA SET IDADE_MESES = IDADE_MESES * :V WHERE ID_DIA = 1",
         {{"V", Variant("x2")}}, "ORA-01722"},
        {"two statements in one text", "SELECT 1 FROM DUAL; DELETE FROM ZELTA_PEC.DIA", {}, "ORA-00911"},
        {"missing table", "DELETE FROM ZELTA_PEC.DIA_QUE_NAO_EXISTE", {},
         "ORA-00942: table or view does not exist: ZELTA_PEC.DIA_QUE_NAO_EXISTE"},
        {"missing column", "UPDATE ZELTA_PEC.DIA SET COR = 1 WHERE ID_DIA = 1", {},
         "ORA-00904: \"COR\": invalid identifier"},
        // what the host converts by itself
        {"numeric text into a NUMBER", "UPDATE ZELTA_PEC.DIA SET ID_GTA = '999105' WHERE ID_DIA = 1", {}, nullptr},
        {"numeric text in arithmetic", "UPDATE ZELTA_PEC.DIA SET IDADE_MESES = '2' * IDADE_MESES + :V WHERE ID_DIA = 1",
         {{"V", Variant("1")}}, nullptr},
        {"a bound date", "UPDATE ZELTA_PEC.DIA SET DATA_NASCIMENTO = :V WHERE ID_DIA = 1",
         {{"V", Variant::dateTime(core::encodeDate(2024, 2, 29))}}, nullptr},
        {"'' as NULL into a NUMBER", "UPDATE ZELTA_PEC.DIA SET ID_RACA = '' WHERE ID_DIA = 1", {}, nullptr},
    };
    return list;
}

// The whole of DIA and RACA as text, to tell whether a statement kept anything.
QString snapshot(data::sqlite::Engine& db) {
    // Built from both tables ordered by key, so two snapshots of the same data give the same text.
    QString s;
    for (const char* sql : {"SELECT * FROM ZELTA_PEC.DIA ORDER BY ID_DIA", "SELECT * FROM ZELTA_PEC.RACA ORDER BY ID_RACA"})
        for (const auto& row : db.execute(sql).rows) {
            // A NULL is written as ~ so that it differs from an empty string, and every value ends
            // with | so that shifted values change the text.
            for (const auto& v : row) s += (v.isNull() ? QString("~") : v.toString()) + "|";
            s += "\n";
        }
    return s;
}

// Opens a data::Connection, the layer the application itself goes through, next to the Engine
// connections that Database gives.
class OracleChecks : public Database {
protected:
    OracleChecks() : Database({"oracle_checks.sql"}) {}
    void SetUp() override {
        // Must run first: it creates the file and runs oracle_checks.sql, and only then can the
        // connection open the database.
        Database::SetUp();
        connection.DatabaseName = created.databasePath;
        connection.UserName = "OPERADOR";
        connection.Open();
    }
    data::Connection connection;
};

TEST_F(OracleChecks, EachWriteIsCheckedAsTheHostChecksItAndARefusalKeepsNothing) {
    auto observer = connect();
    // Each case runs twice: first in autocommit, where a taken statement is committed alone, then
    // inside a transaction that is rolled back after the case.
    for (const bool inTransaction : {false, true}) {
        for (const Case& c : cases()) {
            SCOPED_TRACE(std::string(c.name) + (inTransaction ? " (in a transaction)" : ""));
            if (inTransaction) connection.StartTransaction();
            // Read through the connection's own engine, so inside a transaction the snapshot shows
            // that transaction's uncommitted rows.
            const QString before = snapshot(data::sqlite::Engine::of(connection.engine()));
            data::Query q(connection);
            q.SQL = {c.sql};
            for (const auto& b : c.binds) q.ParamByName(b.name).SetValue(b.value);
            try {
                q.ExecSQL();
                // Execution got this far, which is right only for the cases that expect no error.
                EXPECT_EQ(c.error, nullptr) << "taken";
                EXPECT_EQ(q.RowsAffected(), 1);
            } catch (const data::sqlite::DatabaseError& e) {
                ASSERT_NE(c.error, nullptr) << e.message().toStdString();
                EXPECT_TRUE(e.message().startsWith(c.error)) << e.message().toStdString();
                // the error names the statement as the log shows it
                EXPECT_TRUE(e.message().endsWith(" [statement: " + QString(c.sql).simplified() + "]"))
                    << e.message().toStdString();
                // A refusal keeps nothing. In the transaction pass, this also shows that the
                // refused statement undid only its own work.
                EXPECT_EQ(snapshot(data::sqlite::Engine::of(connection.engine())), before);
            }
            // Neither a success nor a refusal may open or end a transaction: autocommit stays
            // autocommit, and the test's own transaction stays open until the rollback.
            EXPECT_EQ(connection.InTransaction(), inTransaction);
            if (inTransaction) connection.Rollback();
        }
    }
    // nothing reached the file but the accepted changes, each rolled back or committed alone
    EXPECT_EQ(value(*observer, "SELECT ID_GTA FROM ZELTA_PEC.DIA WHERE ID_DIA = 1").toInt64(), 999105);
    EXPECT_EQ(value(*observer, "SELECT DATA_NASCIMENTO FROM ZELTA_PEC.DIA WHERE ID_DIA = 1").toString(),
              "2024-02-29 00:00:00");
    EXPECT_EQ(value(*observer, "SELECT COUNT(*) FROM ZELTA_PEC.DIA WHERE ID_DIA > 900").toInt(), 0);
}

TEST_F(OracleChecks, ExpressionsFollowTheHostsRules) {
    struct Expr { const char* sql; const char* error; const char* value; };
    // Each expression either fails with the given code or gives the given text in field 0; only
    // field 0 is compared.
    const Expr exprs[] = {
        {"SELECT 1/0 FROM DUAL", "ORA-01476", nullptr},
        {"SELECT 7 / (2 - 2) FROM DUAL", "ORA-01476", nullptr},
        {"SELECT 'a' + 1 FROM DUAL", "ORA-01722", nullptr},
        {"SELECT -'a' FROM DUAL", "ORA-01722", nullptr},
        {"SELECT CASE WHEN 1 = 1 THEN 'x' END * 2 FROM DUAL", "ORA-01722", nullptr},
        {"SELECT ' 12 ' + 1 FROM DUAL", nullptr, "13"},
        {"SELECT '1e2' / 4 FROM DUAL", nullptr, "25"},
        {"SELECT 7 / 2, 3 * 8 / 4 FROM DUAL", nullptr, "3,5"},  // exact, not SQLite's 3
        {"SELECT 6 / 3 - 2 FROM DUAL", nullptr, "0"},
        {"SELECT COUNT(*) * 2 FROM ZELTA_PEC.DIA WHERE ID_DIA <= 2", nullptr, "4"},
        {"SELECT NVL(MAX(ID_DIA), 0) + 1 FROM ZELTA_PEC.DIA WHERE ID_DIA < 0", nullptr, "1"},
        {"SELECT COUNT(1) OVER () - 1 FROM DUAL", nullptr, "0"},
    };
    for (const auto& e : exprs) {
        SCOPED_TRACE(e.sql);
        data::Query q(connection);
        q.SQL = {e.sql};
        try {
            q.Open();
            ASSERT_EQ(e.error, nullptr);
            EXPECT_EQ(q.Fields(0).AsString(), e.value);
        } catch (const data::sqlite::DatabaseError& err) {
            ASSERT_NE(e.error, nullptr) << err.message().toStdString();
            EXPECT_TRUE(err.message().startsWith(e.error)) << err.message().toStdString();
        }
    }
}

TEST_F(OracleChecks, ABlockIsOneStatementAndTheLogCountsTheRowsASelectReturned) {
    data::Query block(connection);
    block.SQL = {"BEGIN UPDATE ZELTA_PEC.DIA SET SEXO = 'F' WHERE ID_DIA = 1; "
                 "UPDATE ZELTA_PEC.DIA SET SEXO = 'M' WHERE ID_DIA = 2; END;"};
    // The block's two updates run as a single statement, and RowsAffected adds them up: 1 + 1 = 2.
    block.ExecSQL();
    EXPECT_EQ(block.RowsAffected(), 2);

    // The statement log is shared by the whole process, so it is cleared first to leave only this
    // SELECT's entry.
    data::StatementLog::instance().clear();
    data::Query q(connection);
    q.SQL = {"SELECT ID_DIA FROM ZELTA_PEC.DIA WHERE ID_DIA <= 3"};
    q.Open();
    const auto log = data::StatementLog::instance().entries();
    ASSERT_EQ(log.size(), 1u);
    // For a SELECT, the logged count is the number of rows returned: IDs 1 to 3 give 3, which the
    // formatted line shows as "| rows 3".
    EXPECT_EQ(log.front().rowsAffected, 3);
    EXPECT_TRUE(data::formatLogLine(log.front()).contains("| rows 3"));
}

// hostdb sql: the same refusals, and each statement's result printed.
CommandRun hostdbSql(const QString& database, const QStringList& args) {
    // Runs the built hostdb program with "sql" and the database path, then the given options and
    // statements in order.
    return hostdbCommand(QStringList{"sql", database} + args);
}

TEST_F(OracleChecks, TheConsoleRefusesAsTheDataLayerDoes) {
    const QString before = snapshot(data::sqlite::Engine::of(connection.engine()));
    const struct { QStringList args; const char* error; } refused[] = {
        {{"UPDATE ZELTA_PEC.DIA SET ID_GTA = 'abc' WHERE ID_DIA = 1"}, "ORA-01722"},
        {{"--param", "V=MF", "UPDATE ZELTA_PEC.DIA SET SEXO = :V WHERE ID_DIA = 1"}, "ORA-12899"},
        {{"UPDATE ZELTA_PEC.DIA SET IDADE_MESES = 123456 WHERE ID_DIA = 1"}, "ORA-01438"},
        {{"SELECT 1/0 FROM DUAL"}, "ORA-01476"},
        {{"SELECT 1 FROM DUAL; DELETE FROM ZELTA_PEC.DIA"}, "ORA-00911"},
        // the statement before the refused one is undone with it
        {{"DELETE FROM ZELTA_PEC.RACA", "INSERT INTO ZELTA_PEC.DIA (ID_DIA) VALUES (1)"}, "ORA-00001"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CommandRun r = hostdbSql(created.databasePath, c.args);
        // A refused run must exit with 1, print the host's code on stderr, and print nothing on
        // stdout, not even the results of statements that ran before the refusal.
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(c.error)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    // Compared once after every run, so the RACA rows that the last case's DELETE would have
    // removed must still be there.
    EXPECT_EQ(snapshot(data::sqlite::Engine::of(connection.engine())), before);

    const CommandRun taken = hostdbSql(created.databasePath, {"UPDATE ZELTA_PEC.DIA SET ID_GTA = '999105' WHERE ID_DIA = 1",
                                                              "SELECT ID_GTA FROM ZELTA_PEC.DIA WHERE ID_DIA = 1"});
    EXPECT_EQ(taken.exitCode, 0) << taken.err.toStdString();
    // The update's count line comes first, then the select's header and its value; the text
    // '999105' was taken into the NUMBER column as a number.
    EXPECT_EQ(taken.out, "1 linha(s) afetada(s)\nID_GTA\n999105\n");
}

TEST_F(OracleChecks, TheConsoleNamesExpressionColumnsAsTheHostDoes) {
    // The arguments follow "--", so a statement that begins with its own "-- " comment is taken as
    // a statement and not as an option.
    const CommandRun r = hostdbSql(created.databasePath,
                                   {"--", "-- a statement may open with a comment\nSELECT sysdate, 1 + 2, nvl(null, 'x'), "
                                          "ID_DIA, D.SEXO, DECODE(SEXO, 'M', 1) \"Macho\", ID_GTA g, "
                                          "zelta.pkg_zelta.get_empresa "
                                          "FROM ZELTA_PEC.DIA D WHERE ID_DIA = 1",
                                    "SELECT COUNT(*) FROM DUAL;"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n');
    ASSERT_GE(lines.size(), 4);
    // An expression without an alias is named by its upper-cased text with spaces removed, so 1 +
    // 2 becomes 1+2. A qualified column takes its bare name, a quoted alias keeps its case, and an
    // unquoted alias is upper-cased.
    EXPECT_EQ(lines[0], "SYSDATE\t1+2\tNVL(NULL,'X')\tID_DIA\tSEXO\tMacho\tG\tZELTA.PKG_ZELTA.GET_EMPRESA");
    // lines[1] holds the first query's row, whose SYSDATE changes from run to run, so it is
    // skipped. The second statement's ending semicolon is accepted.
    EXPECT_EQ(lines[2], "COUNT(*)");
    EXPECT_EQ(lines[3], "1");
}

}  // namespace
}  // namespace hostdbtest
