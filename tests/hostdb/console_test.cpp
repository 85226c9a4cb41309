/*
 * Tests hostdb's sql and create commands, either run as a separate program through hostdbCommand
 * or called in process through runCommand. The sql cases work on the database the Database fixture
 * sets up with console.sql. Results are printed as a header line followed by tab-separated rows,
 * with an affected-row count printed for each write. A failure exits with code 1, prints the
 * database's error and undoes the run's changes, except for the integration log row. Bad usage
 * exits with code 1 or 2 and always prints an error.
 */
#include "tests/hostdb/fixture.h"

#include "hostdb/console.h"
#include "platform/data/sqlite/write_turn.h"

#include <QFileInfo>
#include <QTextStream>

namespace hostdbtest {
namespace {

class Console : public Database {
protected:
    // Each test here starts from the Database fixture given console.sql; created and dir come from
    // that fixture.
    Console() : Database({"console.sql"}) {}
};

TEST_F(Console, PrintsAHeaderAndTabSeparatedRowsWithNullEmpty) {
    const CommandRun r = hostdbCommand({"sql", created.databasePath,
                                 "SELECT ID_GTA, NUMERO_GTA, VALOR_GTA, ID_LOTE_ABATE, JUSTIFICATIVA \"Justificativa\""
                                 " FROM ZELTA_PEC.GTA WHERE ID_GTA IN (1, 3) ORDER BY ID_GTA"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Row 1 has ID_LOTE_ABATE and JUSTIFICATIVA both null, so they print as two empty fields:
    // "25.5\t\t". The header keeps the quoted alias "Justificativa" exactly as written.
    EXPECT_EQ(r.out,
              "ID_GTA\tNUMERO_GTA\tVALOR_GTA\tID_LOTE_ABATE\tJustificativa\n"
              "1\t123456\t25.5\t\t\n"
              "3\t654321\t31.8\t\tVACINACAO FORA DO PRAZO\n");
    EXPECT_TRUE(r.err.isEmpty());
}

TEST_F(Console, RunsStatementsInOrderOnOneSessionWithTypedParameters) {
    // Parameter names match regardless of case, so :chave binds CHAVE=10. A --date with no time
    // prints as 00:00:00, and the tab inside TXT prints escaped as a\tb. --null NADA binds a null,
    // which prints empty. --company 2 shows up in Get_Empresa, and --user supervisor prints
    // uppercased.
    const CommandRun r = hostdbCommand(
        {"sql", created.databasePath, "--user", "supervisor", "--company", "2", "--int", "CHAVE=10", "--float", "N=2.5",
         "--param", "TXT=a\tb", "--date", "DT=2024-03-01", "--date", "DH=2024-03-01 08:09:10", "--null", "NADA",
         "INSERT INTO ZELTA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (:CHAVE, :N)",
         "INSERT INTO ZELTA.CLAUSULA_IN (CHAVE, DATA, CARACTER) VALUES (:CHAVE, :DT, :TXT)",
         "INSERT INTO ZELTA.CLAUSULA_IN (CHAVE, DATA, CARACTER) VALUES (:chave, :DH, :NADA)",
         "SELECT NUMERO, DATA, CARACTER FROM ZELTA.CLAUSULA_IN WHERE CHAVE = :CHAVE ORDER BY DATA",  // Oracle puts Null last
         "select ZELTA.PKG_ZELTA.Get_Empresa EMPRESA, user \"USER\" from dual"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // ORDER BY DATA puts the NUMERO=2.5 row last because its DATA is null.
    EXPECT_EQ(r.out,
              "1 linha(s) afetada(s)\n"
              "1 linha(s) afetada(s)\n"
              "1 linha(s) afetada(s)\n"
              "NUMERO\tDATA\tCARACTER\n"
              "\t2024-03-01 00:00:00\ta\\tb\n"
              "\t2024-03-01 08:09:10\t\n"
              "2.5\t\t\n"
              "EMPRESA\tUSER\n"
              "2\tSUPERVISOR\n");
}

TEST_F(Console, AFailureExitsOneWithTheDatabasesErrorAndUndoesEverything) {
    const CommandRun r = hostdbCommand({"sql", created.databasePath,
                                 "UPDATE ZELTA_PEC.GTA SET NUMERO_GTA = '000000'",
                                 "BEGIN zelta_mat.pkg_integracao_log.inserir_log_ecotrace(1, 'd', 'i', 1, 'Executada', "
                                 "'{}', '{}', 'm'); END;",
                                 "SELECT * FROM ZELTA_PEC.TABELA_QUE_NAO_EXISTE"});
    // Stdout stays empty even though the UPDATE and the log block succeeded before the failing
    // SELECT.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    EXPECT_TRUE(r.err.startsWith("ORA-00942: table or view does not exist: ZELTA_PEC.TABELA_QUE_NAO_EXISTE "
                                 "[statement: SELECT * FROM ZELTA_PEC.TABELA_QUE_NAO_EXISTE]"))
        << r.err.toStdString();

    auto db = connect();
    // The UPDATE was rolled back, but the row written by inserir_log_ecotrace remains.
    EXPECT_EQ(value(*db, "SELECT COUNT(*) FROM ZELTA_PEC.GTA WHERE NUMERO_GTA = '000000'").toInt(), 0);
    // the log keeps its row, as the host's log does
    EXPECT_EQ(value(*db, "SELECT COUNT(*) FROM ZELTA_MAT.INTEGRACAO_LOG").toInt(), 1);
}

// A station in the middle of its turn to write: reads go past it at once,
// a write waits in the queue behind it (and goes once the turn ahead ends).
TEST_F(Console, ReadsTakeNoWriteTurnAndWritesWaitForIt) {
    struct Case {
        const char* name;
        QStringList statements;
        bool waits;
        const char* out;
    };
    const Case cases[] = {
        {"a read", {"SELECT NUMERO_GTA FROM ZELTA_PEC.GTA WHERE ID_GTA = 1"}, false, "NUMERO_GTA\n123456\n"},
        {"two reads",
         {"SELECT COUNT(*) N FROM ZELTA_PEC.GTA;", "SELECT MAX(ID_GTA) M FROM ZELTA_PEC.GTA"},
         false,
         "N\n2\nM\n3\n"},
        {"a write", {"UPDATE ZELTA_PEC.GTA SET VALOR_GTA = 26 WHERE ID_GTA = 1"}, true, "1 linha(s) afetada(s)\n"},
        {"a read, then a write",
         {"SELECT VALOR_GTA FROM ZELTA_PEC.GTA WHERE ID_GTA = 1",
          "UPDATE ZELTA_PEC.GTA SET VALOR_GTA = 27 WHERE ID_GTA = 1"},
         true,
         "VALOR_GTA\n26\n1 linha(s) afetada(s)\n"},
        {"a sequence drawn in a query", {"SELECT ZELTA_PEC.SQ_REGISTRO_ABATE.NEXTVAL N FROM DUAL"}, true, nullptr},
    };
    // The current notice is saved so that it can be put back after each case.
    const data::sqlite::WriteTurn::WaitNotice before = data::sqlite::WriteTurn::waitNotice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ahead holds the write turn the way another station in the middle of a write would.
        auto ahead = std::make_unique<data::sqlite::WriteTurn>(created.databasePath, 1000);
        bool waited = false;
        // the station ahead ends its turn as soon as the console starts waiting behind it
        data::sqlite::WriteTurn::setWaitNotice([&](bool waiting) {
            // The callback only reacts to the start of a wait. Releasing ahead at that moment lets
            // the console's write go ahead; without the reset, the write would stay queued behind
            // the held turn.
            if (!waiting) return;
            waited = true;
            ahead.reset();
        });
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        const int code =
            hostdb::runCommand(QStringList{"sql", created.databasePath} + c.statements, outStream, errStream);
        // The notice is restored before any expectation, so the lambda never outlives this
        // iteration's waited and ahead.
        data::sqlite::WriteTurn::setWaitNotice(before);
        outStream.flush();
        errStream.flush();
        EXPECT_EQ(code, 0) << err.toStdString();
        EXPECT_EQ(waited, c.waits);
        // The sequence case sets out to nullptr, so its drawn value is never compared.
        if (c.out) {
            EXPECT_EQ(out, c.out);
        }
    }
}

TEST_F(Console, BadUsageIsRefusedWithoutTouchingTheDatabase) {
    struct Case { QStringList args; int code; };
    // The first case has no statements. The next three are an --int that is not a number, a date
    // that is not year-month-day, and a --param with no =; all of these exit 2, as does the
    // unknown command apagar. The missing file, the user name containing a line break and the
    // DELETE block exit 1.
    const Case cases[] = {
        {{"sql", created.databasePath}, 2},
        {{"sql", created.databasePath, "--int", "X=abc", "SELECT 1 FROM DUAL"}, 2},
        {{"sql", created.databasePath, "--date", "X=16/12/2025", "SELECT 1 FROM DUAL"}, 2},
        {{"sql", created.databasePath, "--param", "semvalor", "SELECT 1 FROM DUAL"}, 2},
        {{"sql", dir.file("nao-existe.db"), "SELECT 1 FROM DUAL"}, 1},
        {{"sql", created.databasePath, "--user", "A\nB", "SELECT 1 FROM DUAL"}, 1},
        {{"sql", created.databasePath, "BEGIN DELETE FROM ZELTA_PEC.RACA WHERE ID_RACA = 4; END"}, 1},
        {{"apagar", created.databasePath}, 2},
    };
    for (const auto& c : cases) {
        const CommandRun r = hostdbCommand(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
    // Pointing sql at a path that does not exist must not create the file there.
    EXPECT_FALSE(QFileInfo::exists(dir.file("nao-existe.db")));
}

TEST(ConsoleCreate, CreatesTheDatabaseAndPrintsTheRolePasswordSetting) {
    testsupport::TempDir dir;
    const QString path = dir.file("planta.db");
    const CommandRun r = hostdbCommand({"create", path, "--seed", "demo"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("RolePasswordFile=" + path + ".role_password")) << r.out.toStdString();
    QFile pw(path + ".role_password");
    ASSERT_TRUE(pw.open(QIODevice::ReadOnly));
    // The trimmed content of the password file must never appear on stdout; only its path may be
    // printed.
    EXPECT_FALSE(r.out.contains(QString::fromUtf8(pw.readAll()).trimmed()));  // the path, never the password

    const CommandRun again = hostdbCommand({"create", path});
    // Running create again on a path that already exists is refused with exit code 1.
    EXPECT_EQ(again.exitCode, 1);

    const CommandRun q = hostdbCommand({"sql", path, "SELECT COUNT(*) N FROM ZELTA_PEC.LOTE_ABATE"});
    // The demo seed leaves 9 slaughter lots.
    EXPECT_EQ(q.out, "N\n9\n");
}

}  // namespace
}  // namespace hostdbtest
