/*
 * Checks what the engine guarantees, through the EngineTest fixture's engine, dir, run, value and
 * text: how the connection is opened, how names bind, how dates and empty text are stored, how
 * column and schema names are formed, and how sequences, transactions and the statement observer
 * behave. It also checks that user names containing line breaks are refused before any file is
 * created.
 */
#include "fixture.h"

#include "platform/core/format.h"

#include <ctime>
#include <sqlite3.h>

using data::sqlite::Bind;
using data::sqlite::DatabaseError;
using data::sqlite::Engine;
using enginetest::EngineTest;

// synchronous 2 is SQLite's FULL. busy_timeout is in milliseconds. DUAL exists with DUMMY 'X'.
TEST_F(EngineTest, OpensWithWalFullSyncAndABusyTimeout) {
    EXPECT_EQ(text(value("PRAGMA journal_mode")), "wal");
    EXPECT_EQ(text(value("PRAGMA synchronous")), "2");
    EXPECT_EQ(text(value("PRAGMA busy_timeout")), "30000");
    EXPECT_EQ(text(value("SELECT DUMMY FROM DUAL")), "X");
}

TEST_F(EngineTest, AMissingFileIsNotCreatedUnlessAsked) {
    // With false as its last argument the constructor throws for a missing file and leaves no file
    // behind.
    EXPECT_THROW(Engine(dir.file("none.db"), "u", "", false), DatabaseError);
    EXPECT_FALSE(QFile::exists(dir.file("none.db")));
}

TEST_F(EngineTest, BindsByNameWithoutRegardToCaseToEveryOccurrence) {
    run("CREATE TABLE ZELTA_PEC.T (ID NUMBER(5), NOME VARCHAR2(20), DATA DATE, PESO NUMBER(12,2))");
    auto r = run("INSERT INTO ZELTA_PEC.T (ID, NOME, DATA, PESO) VALUES (:id, :Nome, :DATA, :peso)",
                 {{"ID", 7}, {"NOME", ""}, {"data", core::Variant::dateTime(core::encodeDateTime(2024, 5, 10, 14, 30, 5))},
                  {"PESO", 12.5}});
    EXPECT_EQ(r.rowsAffected, 1);
    // :Id, :ID and :iD all bind the single "id", so SOMA is 7 + 7 + 7 = 21. :MISSING has no bind,
    // and the row still comes back.
    r = run("SELECT ID, NOME, DATA, PESO, ID + :Id + :ID AS SOMA FROM ZELTA_PEC.T WHERE ID = :iD AND :MISSING IS NULL",
            {{"id", 7}});
    ASSERT_EQ(r.rows.size(), 1u);
    // NUMBER(5) reads back as Int64 and NUMBER(12,2) as Double. declType keeps the declared type
    // and is empty for a computed column.
    EXPECT_EQ(r.rows[0][0].type(), core::VarType::Int64);
    EXPECT_TRUE(r.rows[0][1].isNull()) << "'' is bound as NULL";
    EXPECT_EQ(text(r.rows[0][2]), "2024-05-10 14:30:05");
    EXPECT_EQ(r.rows[0][3].type(), core::VarType::Double);
    EXPECT_EQ(text(r.rows[0][4]), "21");
    EXPECT_EQ(r.columns[0].declType, "NUMBER(5)");
    EXPECT_EQ(r.columns[2].declType, "DATE");
    EXPECT_EQ(r.columns[4].declType, "");
}

// A date is stored as its text to the nearest second, whatever the local time zone.
TEST_F(EngineTest, ADateIsStoredAsItsTextToTheSecond) {
    struct Case {
        core::TDateTime value;
        const char* stored;
    };
    // 499 ms rounds down, while 500 ms rounds up into the next year. Years before 1900 are kept,
    // and year 9 is padded to four digits.
    const Case cases[] = {
        {core::encodeDate(2024, 3, 15), "2024-03-15 00:00:00"},
        {core::encodeDateTime(2024, 3, 15, 8, 30, 5, 499), "2024-03-15 08:30:05"},
        {core::encodeDateTime(2024, 12, 31, 23, 59, 59, 500), "2025-01-01 00:00:00"},
        {core::encodeDate(1850, 6, 1), "1850-06-01 00:00:00"},
        {core::encodeDate(9, 2, 3), "0009-02-03 00:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(value("SELECT :D FROM DUAL", {{"D", core::Variant::dateTime(c.value)}})), c.stored) << c.stored;

    // a midnight the station's zone skipped for summer time is a day like any other, not NULL
    const QByteArray zone = qgetenv("TZ");
    // tzset makes the C library apply the new TZ to local-time conversions.
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    const core::Variant skipped = core::Variant::dateTime(core::encodeDate(2018, 11, 4));
    const std::string stored = text(value("SELECT :D FROM DUAL", {{"D", skipped}}));
    // The previous zone is restored, or TZ unset if there was none, before the check, so the tests
    // after this one run in the original zone.
    zone.isNull() ? qunsetenv("TZ") : qputenv("TZ", zone);
    tzset();
    EXPECT_EQ(stored, "2018-11-04 00:00:00");
}

TEST_F(EngineTest, ColumnNamesAreUpperCaseUnlessQuotedAndRepeatsAreNumbered) {
    // Unquoted names are upper-cased, so x1, X1 and x1 collide and become X1, X1_1 and X1_2.
    // Quoted names keep their case and accents.
    const auto r = run("SELECT 1 x1, 2 X1, 3 x1, SYSDATE \"Data\", 'a' \"Código\", 4 codigo FROM dual");
    std::vector<std::string> names;
    for (const auto& c : r.columns) names.push_back(c.name.toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"X1", "X1_1", "X1_2", "Data", "Código", "CODIGO"}));
}

TEST_F(EngineTest, EmptyTextReadsAsNull) {
    EXPECT_TRUE(value("SELECT '' FROM DUAL").isNull());
}

TEST_F(EngineTest, SchemaTablesMapToOneFile) {
    run("CREATE TABLE ZELTA_PEC.DIA (ID_DIA NUMBER(10), NUMERO_DIA VARCHAR2(20))");
    run("INSERT INTO zelta_pec.dia (ID_DIA, NUMERO_DIA) VALUES (1, 'A')");
    // ZELTA_PEC.DIA becomes one table named ZELTA_PEC__DIA, whatever the case of the schema and
    // table.
    EXPECT_EQ(text(value("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ZELTA_PEC__DIA'")), "1");
    // the bare table name qualifies a column when the FROM item has no alias
    EXPECT_EQ(text(value("SELECT dia.numero_dia FROM Zelta_Pec.Dia WHERE DIA.ID_DIA = 1")), "A");
}

TEST_F(EngineTest, SequencesDrawDistinctValuesPerRow) {
    // With START WITH 10 and INCREMENT BY 5 the draws are 10 and 15. The INSERT…SELECT over two
    // rows then draws 20 and 25, one per row.
    run("CREATE SEQUENCE ZELTA_PEC.SQ_DIA START WITH 10 INCREMENT BY 5 NOCACHE");
    EXPECT_EQ(text(value("SELECT ZELTA_PEC.SQ_DIA.NEXTVAL SEQUENCIAL FROM DUAL")), "10");
    EXPECT_EQ(text(value("select zelta_pec.sq_dia.nextval from dual")), "15");
    run("CREATE TABLE T (ID NUMBER, N NUMBER)");
    run("INSERT INTO T (N) VALUES (1)");
    run("INSERT INTO T (N) VALUES (2)");
    const auto r = run("INSERT INTO T (ID, N) SELECT ZELTA_PEC.SQ_DIA.NEXTVAL, N FROM T");
    EXPECT_EQ(r.rowsAffected, 2);
    EXPECT_EQ(text(value("SELECT COUNT(DISTINCT ID) FROM T WHERE ID IS NOT NULL")), "2");
    EXPECT_EQ(text(value("SELECT MAX(ID) FROM T")), "25");
}

TEST_F(EngineTest, AnUnknownSequenceNamesItself) {
    try {
        run("SELECT ZELTA_PEC.SQ_NADA.NEXTVAL FROM DUAL");
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().contains("ZELTA_PEC.SQ_NADA")) << e.message().toStdString();
    }
    // The failed statement leaves no transaction open.
    EXPECT_FALSE(engine->inTransaction());
}

TEST_F(EngineTest, TransactionsBeginImmediateCommitAndRollBack) {
    run("CREATE TABLE T (N NUMBER)");
    EXPECT_FALSE(engine->inTransaction());
    engine->begin();
    EXPECT_TRUE(engine->inTransaction());
    run("INSERT INTO T VALUES (1)");
    // The rollback discards 1 and the commit keeps 2, so the sum is 2.
    engine->rollback();
    EXPECT_FALSE(engine->inTransaction());
    engine->begin();
    run("INSERT INTO T VALUES (2)");
    engine->commit();
    EXPECT_EQ(text(value("SELECT SUM(N) FROM T")), "2");
}

TEST_F(EngineTest, TheObserverSeesEveryStatementAndItsError) {
    std::vector<data::sqlite::LoggedStatement> seen;
    engine->setObserver([&](const data::sqlite::LoggedStatement& s) { seen.push_back(s); });
    run("CREATE TABLE T (N NUMBER)");
    run("INSERT INTO T VALUES (:N)", {{"N", 3}});
    EXPECT_THROW(run("SELECT * FROM NADA"), DatabaseError);
    // A failing statement is still reported. The INSERT is entry 1 with its one bind, and the
    // SELECT on NADA is entry 2 with its error.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].rowsAffected, 1);
    EXPECT_EQ(seen[1].binds.size(), 1u);
    EXPECT_TRUE(seen[2].error.contains("NADA"));
}

// every entry (the line's connection text, the office's host session, hostdb) opens through here
TEST_F(EngineTest, AUserNameWithALineBreakIsRefusedBeforeAnythingIsCreated) {
    // A CR, an LF or both anywhere in the name is refused, and no file is created. A plain name
    // then opens with creation allowed.
    for (const char* user : {"ZELTA\r\nSERVER NAME=/other.db", "ZELTA\n", "ZE\rLTA"}) {
        EXPECT_THROW(Engine(dir.file("new.db"), user, "", true), DatabaseError) << user;
        EXPECT_FALSE(QFile::exists(dir.file("new.db"))) << user;
    }
    EXPECT_NO_THROW(Engine(dir.file("new.db"), "ZELTA", "", true));
}
