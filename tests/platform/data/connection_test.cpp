/*
 * Checks the data connection against a fresh SQLite file per test: a role statement run by the
 * AfterConnect hook, masking of its password in the statement log, error messages and the
 * station's log file, transactions, lost sessions, and two stations writing at once. SetUp swaps
 * in RoleOnly as the process-wide extension, so a SET ROLE only checks the password, and clears
 * the shared StatementLog singleton so entry indexes start at 0. TearDown restores the extension
 * and reloads station settings from a path that does not exist. The StatementLogTest cases call
 * the singleton and maskSecrets directly, clearing the log before and after.
 */
#include "platform/core/station.h"
#include "platform/data/error.h"
#include "platform/data/query.h"
#include "platform/data/sqlite/engine.h"
#include "platform/data/sqlite/opened_file.h"
#include "platform/data/sqlite/rewriter.h"
#include "platform/data/statement_log.h"
#include "tests/platform/data/data_fixture.h"
#include "tests/harness/waiting_stations.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The one password RoleOnly's setRole accepts; any other string makes it throw the role error.
const char* const kRolePassword = "ROLEPASSWORD0123456789ABCDEFG";

// Stands in for the host database's own routines: only the role matters here.
class RoleOnly : public data::sqlite::Extension {
public:
    // Does nothing, reports no functions, procedures or parameters, so statements reach the engine
    // unchanged.
    void attach(data::sqlite::Session&, const QString&) override {}
    bool isFunction(const QString&) const override { return false; }
    bool callProcedure(data::sqlite::Session&, const QString&, std::vector<core::Variant>&) override { return false; }
    std::vector<QString> parameterNames(const QString&) const override { return {}; }
    // Only the password is compared; the role name is ignored.
    void setRole(data::sqlite::Session&, const QString&, const QString& password) override {
        if (password != kRolePassword) throw data::sqlite::DatabaseError("ORA-01979: missing or invalid password for role");
    }
};

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved so TearDown can put the process-wide extension back; otherwise later suites would
        // keep RoleOnly.
        previous = data::sqlite::extension();
        data::sqlite::setExtension(std::make_shared<RoleOnly>());
        // Each test gets its own host.db in its own temp dir.
        path = datatest::makeDatabase(dir, {"lots.sql"});
        // The log is a singleton shared by every test, so it is cleared for counts and indexes to
        // start from this test's statements.
        data::StatementLog::instance().clear();
    }
    void TearDown() override {
        data::sqlite::setExtension(previous);
        // Points settings at a missing ini and reloads, so the log file set up by the station test
        // does not stay in effect.
        qputenv("ZELTA_STATION_INI", "/nonexistent/station.ini");
        core::StationSettings::reload();
    }
    // The hook runs at every open and logs two statements: the SET ROLE with the given password,
    // then a count bound to the DEFAULT COMPANY parameter.
    void prepareSession(data::Connection& c, const QString& rolePassword) {
        c.AfterConnect = [rolePassword](data::Connection& conn) {
            data::Query q(conn);
            q.SQL = {"SET ROLE ZELTA_USER IDENTIFIED BY " + rolePassword};
            q.ExecSQL();
            q.SQL = {"SELECT COUNT(*) FROM LOTE WHERE ID_LOTE = :empresa"};
            // Bound as a float, so a company of "2" is logged as the bind value 2.0.
            q.ParamByName("empresa").SetAsFloat(conn.Params.Values("DEFAULT COMPANY").toDouble());
            q.Open();
        };
    }
    std::shared_ptr<data::sqlite::Extension> previous;
    testsupport::TempDir dir;
    QString path;
};

// Joins the text, error, bind names and bind values of every entry, so one contains() check covers
// the whole log.
QString everythingLogged() {
    QStringList all;
    for (const auto& e : data::StatementLog::instance().entries()) {
        all << e.sql << e.error;
        for (const auto& b : e.binds) all << b.name << b.value.toString();
    }
    return all.join("\n");
}

}  // namespace

// Two opens give four entries: SET ROLE, count, SET ROLE, count.
TEST_F(ConnectionTest, AfterConnectRunsAtEveryOpenAndTheLogKeepsNoSecret) {
    data::Connection c;
    c.Params.SetValue("DEFAULT COMPANY", "2");
    prepareSession(c, kRolePassword);
    datatest::openOn(c, path);
    c.Close();
    c.Open();

    const auto texts = data::StatementLog::instance().texts();
    ASSERT_EQ(texts.size(), 4u);
    // everything after the keywords is masked, the line end of the statement's text with it
    EXPECT_EQ(texts[0], "SET ROLE ZELTA_USER IDENTIFIED BY ***");
    EXPECT_EQ(texts[2], texts[0]);
    // Entry 1 is the count query; its bind carries DEFAULT COMPANY.
    EXPECT_EQ(data::StatementLog::instance().entries()[1].binds.at(0).value.toDouble(), 2.0);
    const QString logged = everythingLogged();
    EXPECT_FALSE(logged.contains(kRolePassword));
    // The login password set by openOn must not reach the log either.
    EXPECT_FALSE(logged.contains(c.Password));
}

// The text is the database's whole, the statement closed: a short password that
// is also a piece of the text ("1" of "ORA-01979", "ROLE" of "SET ROLE") leaves it be.
TEST_F(ConnectionTest, AWrongRolePasswordFailsTheOpenWithoutShowingIt) {
    // "1" and "ROLE" also occur in the message's own text, so masking every occurrence of the
    // password would mangle it; the expected message stays whole.
    for (const char* wrong : {"WRONGPASSWORD0123456789ABCDEF", "1", "ROLE"}) {
        SCOPED_TRACE(wrong);
        // Cleared each round, so entries().at(0) is this round's SET ROLE.
        data::StatementLog::instance().clear();
        data::Connection c;
        prepareSession(c, wrong);
        try {
            datatest::openOn(c, path);
            ADD_FAILURE() << "no error";
        } catch (const core::Exception& e) {
            EXPECT_EQ(e.message(),
                      "ORA-01979: missing or invalid password for role "
                      "[statement: SET ROLE ZELTA_USER IDENTIFIED BY ***]");
        }
        // A failing AfterConnect leaves the connection closed.
        EXPECT_FALSE(c.Connected());
        EXPECT_EQ(data::StatementLog::instance().entries().at(0).sql, "SET ROLE ZELTA_USER IDENTIFIED BY ***");
        EXPECT_EQ(data::StatementLog::instance().entries().at(0).error,
                  "ORA-01979: missing or invalid password for role");
    }
    EXPECT_FALSE(everythingLogged().contains("WRONGPASSWORD"));
}

// A statement too long for the error's line is cut after its password is masked,
// and the line still closes.
TEST_F(ConnectionTest, ALongRoleStatementIsCutClosedWithoutThePassword) {
    // The 474-character role pushes the statement past the length an error message keeps.
    data::Connection c;
    // the cut falls inside the mask
    const QString role(474, 'R');
    c.AfterConnect = [&role](data::Connection& conn) {
        data::Query q(conn);
        q.SQL = {"SET ROLE " + role + " IDENTIFIED BY WRONGPASSWORD0123456789ABCDEF"};
        q.ExecSQL();
    };
    try {
        datatest::openOn(c, path);
        ADD_FAILURE() << "no error";
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.message().startsWith("ORA-01979: missing or invalid password for role [statement: SET ROLE RRR"))
            << e.message().toStdString();
        // The cut keeps two of the three mask stars, then "..." and the closing bracket.
        EXPECT_TRUE(e.message().endsWith(" IDENTIFIED BY **...]")) << e.message().toStdString();
    }
    EXPECT_FALSE(everythingLogged().contains("WRONGPASSWORD"));
}

// A password holding ";" is refused as two statements: neither half is quoted.
TEST_F(ConnectionTest, ARolePasswordTakenForTwoStatementsIsNotQuoted) {
    // The ";" splits the statement text in two, so the engine refuses it before any role check.
    data::Connection c;
    prepareSession(c, "HALFONE;HALFTWO");
    try {
        datatest::openOn(c, path);
        ADD_FAILURE() << "no error";
    } catch (const core::Exception& e) {
        // The error is ORA-00911, not the role error, and neither half of the password appears.
        EXPECT_TRUE(e.message().startsWith("ORA-00911")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("HALF")) << e.message().toStdString();
    }
    EXPECT_FALSE(everythingLogged().contains("HALF")) << everythingLogged().toStdString();
}

TEST_F(ConnectionTest, AFailedLoginNamesTheDatabaseButNotThePassword) {
    data::Connection c;
    // A database that is not there makes Open fail; the message names the file and leaves out the
    // login password.
    c.DatabaseName = dir.file("missing.db");
    c.UserName = "OPERADOR";
    c.Password = "s3cret-login";
    try {
        c.Open();
        FAIL() << "no error";
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.message().contains("missing.db")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("s3cret-login"));
    }
    EXPECT_FALSE(c.Connected());
}

// A station ini with a StatementLog entry makes the connection also write each statement to that
// file.
TEST_F(ConnectionTest, TheStatementLogFileOfTheStationGetsEveryStatementMasked) {
    const QString logPath = dir.file("statements.log");
    const QString ini = dir.write("station.ini", QString("[Log]\nStatementLog=%1\n").arg(logPath).toUtf8());
    // The ini is left readable by its owner only.
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qputenv("ZELTA_STATION_INI", ini.toUtf8());
    // The variable is read on reload, so the new ini takes effect only after this call.
    core::StationSettings::reload();

    data::Connection c;
    prepareSession(c, kRolePassword);
    datatest::openOn(c, path);
    data::Query q(c);
    q.SQL = {"SELECT NUMERO FROM LOTE WHERE ID_LOTE = :ID"};
    q.ParamByName("ID").SetAsInteger(2);
    q.Open();
    q.SQL = {"SELECT NOPE FROM LOTE"};
    EXPECT_THROW(q.Open(), core::Exception);

    QFile f(logPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("SET ROLE ZELTA_USER IDENTIFIED BY ***")) << text.toStdString();
    // A logged line holds the text, each bind as name=value, then the outcome, separated by " | ".
    EXPECT_TRUE(text.contains("SELECT NUMERO FROM LOTE WHERE ID_LOTE = :ID | :ID=2 | rows")) << text.toStdString();
    EXPECT_TRUE(text.contains("SELECT NOPE FROM LOTE") && text.contains("error:")) << text.toStdString();
    EXPECT_FALSE(text.contains(kRolePassword));
    EXPECT_FALSE(text.contains(c.Password));
    // The log file is created with owner read and write only.
    EXPECT_EQ(testsupport::modeOf(logPath), 0600);
}

// countRows reads through its own read-only handle, so it sees only committed rows.
TEST_F(ConnectionTest, TransactionsCommitAndRollBack) {
    data::Connection c;
    datatest::openOn(c, path);
    data::Query q(c);
    q.SQL = {"INSERT INTO LOTE (ID_LOTE, NUMERO) VALUES (:ID, 'T')"};

    q.ParamByName("ID").SetAsInteger(10);
    q.ExecSQL();  // automatic commit outside a transaction
    EXPECT_EQ(datatest::countRows(path, "SELECT COUNT(*) FROM LOTE WHERE ID_LOTE = 10"), 1);

    c.StartTransaction();
    EXPECT_TRUE(c.InTransaction());
    // A second StartTransaction while one is open throws data::Error.
    EXPECT_THROW(c.StartTransaction(), data::Error);
    q.ParamByName("ID").SetAsInteger(11);
    q.ExecSQL();
    c.Rollback();
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(datatest::countRows(path, "SELECT COUNT(*) FROM LOTE WHERE ID_LOTE = 11"), 0);

    c.StartTransaction();
    q.ParamByName("ID").SetAsInteger(12);
    q.ExecSQL();
    c.Commit();
    // A Commit with no open transaction is accepted without error.
    c.Commit();  // nothing left to commit
    EXPECT_EQ(datatest::countRows(path, "SELECT COUNT(*) FROM LOTE WHERE ID_LOTE = 12"), 1);
}

// A session whose file was removed under it, or whose reopen failed, is lost:
// every later statement says the one reason, nothing opens the path again (so
// nothing is made there), and only a close by its owner starts anew.
TEST_F(ConnectionTest, ALostSessionRefusesEverythingWithItsReasonUntilClosed) {
    // The reason expected when the file disappears, built from the absolute path.
    const QString gone = data::sqlite::OpenedFile::goneMessage(QFileInfo(path).absoluteFilePath());
    const QString aside = path + ".aside";
    // Each case loses the session a different way; removed tells whether the file is gone or only
    // moved aside and back.
    struct Case {
        const char* name;
        std::function<void(data::Connection&, data::Query&)> lose;
        bool removed;  // the file is gone from its path, not set aside
    };
    const Case cases[] = {
        {"its file removed, found at the commit",
         [&](data::Connection& c, data::Query& insert) {
             // The -wal and -shm files go as well, so nothing of the database is left at the path.
             for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + suffix);
             c.StartTransaction();
             insert.ExecSQL();
             EXPECT_THROW(c.Commit(), data::SessionLostError);
         },
         true},
        {"its file removed, found by a write that commits itself",
         [&](data::Connection&, data::Query& insert) {
             QFile::remove(path);
             EXPECT_THROW(insert.ExecSQL(), data::SessionLostError);
         },
         true},
        {"a reopen that failed",
         [&](data::Connection& c, data::Query&) {
             // With the file moved aside, the reopen cannot connect and the session is lost with a
             // "Cannot connect" reason.
             ASSERT_TRUE(QFile::rename(path, aside));
             EXPECT_THROW(c.Reconnect(), data::SessionLostError);
         },
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts clean: no aside copy, no database files, then a new database at the
        // same path.
        QFile::remove(aside);
        for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(path + suffix);
        path = datatest::makeDatabase(dir, {"lots.sql"});
        data::Connection c;
        datatest::openOn(c, path);
        data::Query select(c);
        select.SQL = {"SELECT COUNT(*) N FROM LOTE"};
        data::Query insert(c);
        insert.SQL = {"INSERT INTO LOTE (ID_LOTE, NUMERO) VALUES (10, 'T')"};
        select.Open();
        // The lots fixture holds three rows.
        ASSERT_EQ(select.FieldByName("N").AsInteger(), 3) << "the session works";
        select.Close();
        // A working session has an empty reason.
        EXPECT_TRUE(c.LostReason().isEmpty());

        k.lose(c, insert);
        const QString reason = c.LostReason();
        if (k.removed) {
            EXPECT_EQ(reason, gone);
        } else {
            EXPECT_TRUE(reason.startsWith("Cannot connect to '" + path + "'")) << reason.toStdString();
        }
        if (!k.removed) {
            // Putting the file back does not revive the session; the checks below still expect the
            // lost reason.
            ASSERT_TRUE(QFile::rename(aside, path));  // back in place: still lost, the session is gone
        }
        // Reads, writes, transactions, Reconnect and Open must all throw SessionLostError carrying
        // the same reason.
        const std::pair<const char*, std::function<void()>> later[] = {
            {"a query", [&] { select.Open(); }},
            {"a write", [&] { insert.ExecSQL(); }},
            {"a transaction", [&] { c.StartTransaction(); }},
            {"a reopen", [&] { c.Reconnect(); }},
            {"an open", [&] { c.Open(); }},
        };
        for (const auto& [what, run] : later) {
            SCOPED_TRACE(what);
            try {
                run();
                ADD_FAILURE() << "ran on a lost session";
            } catch (const data::SessionLostError& e) {
                EXPECT_EQ(e.reason(), reason);
            }
        }
        EXPECT_FALSE(c.Connected());
        // For a removed file, the path must still be empty: none of the refused calls made a new
        // file there.
        EXPECT_EQ(QFileInfo::exists(path), !k.removed) << "nothing made at the path";

        // the owner closes it: a new open is a new start, on whatever the path names now
        c.Close();
        // Close clears the reason; only after it may Open try the path again.
        EXPECT_TRUE(c.LostReason().isEmpty());
        if (k.removed) {
            // With the file gone, the fresh Open fails with DatabaseError and makes no file there.
            EXPECT_THROW(c.Open(), data::DatabaseError);
            EXPECT_FALSE(QFileInfo::exists(path));
        } else {
            // The restored file opens and still has three rows, since the lost insert never
            // landed.
            c.Open();
            select.Open();
            EXPECT_EQ(select.FieldByName("N").AsInteger(), 3);
        }
    }
}

// The normal case beside it: a reopen on the file in place is a new session that works.
TEST_F(ConnectionTest, AReopenOnTheFileInPlaceGoesOn) {
    // Reconnect on a file that is still in place gives a working session with no lost reason.
    data::Connection c;
    datatest::openOn(c, path);
    c.Reconnect();
    data::Query q(c);
    q.SQL = {"INSERT INTO LOTE (ID_LOTE, NUMERO) VALUES (10, 'T')"};
    q.ExecSQL();
    EXPECT_TRUE(c.LostReason().isEmpty());
    EXPECT_EQ(datatest::countRows(path, "SELECT COUNT(*) FROM LOTE WHERE ID_LOTE = 10"), 1);
}

// Each confirm reads MAX(ID_LOTE) and inserts MAX + 1; unless the second station's BEGIN waits for
// the first commit, both would read 3 and write 4.
TEST_F(ConnectionTest, TwoStationsConfirmingAtOnceAreSerialised) {
    data::Connection first;
    datatest::openOn(first, path);
    // each station reads the highest number, then writes the next one
    auto confirm = [](data::Connection& c) {
        data::Query max(c);
        max.SQL = {"SELECT MAX(ID_LOTE) M FROM LOTE"};
        max.Open();
        data::Query ins(c);
        ins.SQL = {"INSERT INTO LOTE (ID_LOTE, NUMERO) VALUES (:ID, 'NEW')"};
        ins.ParamByName("ID").SetAsInteger(max.FieldByName("M").AsInteger() + 1);
        ins.ExecSQL();
    };

    first.StartTransaction();
    confirm(first);

    std::atomic<bool> secondBegan{false};
    std::string secondError;
    const testsupport::WaitingStations waiting;
    // The second station runs on its own thread with its own connection to the same file.
    std::thread station([&] {
        try {
            data::Connection second;
            datatest::openOn(second, path);
            second.StartTransaction();  // waits for the first station's commit
            secondBegan = true;
            confirm(second);
            second.Commit();
        } catch (const std::exception& e) {
            // The error is kept as text and checked on the main thread after join.
            secondError = e.what();
        }
    });
    EXPECT_TRUE(waiting.reach(1));
    EXPECT_FALSE(secondBegan.load());
    first.Commit();
    // Joined before checking, so secondError and the table hold the thread's final outcome.
    station.join();
    EXPECT_EQ(secondError, "");
    EXPECT_EQ(datatest::countRows(path, "SELECT COUNT(*) FROM LOTE WHERE NUMERO = 'NEW'"), 2);
    // Three fixture rows plus IDs 4 and 5 give five distinct IDs.
    EXPECT_EQ(datatest::countRows(path, "SELECT COUNT(DISTINCT ID_LOTE) FROM LOTE"), 5);
}

// A station that waits in vain for the write lock fails its BEGIN with the
// operator's message, and the failed BEGIN is in the statement log.
TEST_F(ConnectionTest, ABeginThatWaitedInVainIsLoggedAndTold) {
    data::Connection first, second;
    datatest::openOn(first, path);
    datatest::openOn(second, path);
    // A 200 ms busy timeout makes the second BEGIN give up quickly while the first holds the write
    // lock.
    data::sqlite::Engine::of(second.engine()).setBusyTimeout(200);
    first.StartTransaction();
    // Cleared after the first BEGIN, so the failed BEGIN is the only entry.
    data::StatementLog::instance().clear();
    try {
        second.StartTransaction();
        FAIL() << "began while another station held the lock";
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.message().startsWith("Banco de dados ocupado")) << e.message().toStdString();
    }
    EXPECT_FALSE(second.InTransaction());
    const auto entries = data::StatementLog::instance().entries();
    ASSERT_EQ(entries.size(), 1u);
    // A transaction begins as BEGIN IMMEDIATE, which asks for the write lock at once.
    EXPECT_EQ(entries[0].sql, "BEGIN IMMEDIATE");
    EXPECT_TRUE(entries[0].error.startsWith("Banco de dados ocupado")) << entries[0].error.toStdString();
    first.Commit();
    // Once the first station commits, the second can begin.
    second.StartTransaction();
    second.Rollback();
}

// texts known clean are kept to skip their scan: one changed after it was logged
// is its own text again, and a secret in it is masked
TEST(StatementLogTest, ATextChangedAfterItWasLoggedCleanIsMasked) {
    // Forty different texts are logged twice, so the second round finds each already known to be
    // clean.
    auto& log = data::StatementLog::instance();
    log.clear();
    std::vector<QString> texts;
    for (int i = 0; i < 40; ++i) texts.push_back(QString("SELECT %1 FROM DUAL").arg(i));
    for (int round = 0; round < 2; ++round)
        for (const QString& t : texts) log.append({t, {}, 0, {}});
    // Changed in place through a reference, so the same string object now holds a role statement.
    QString& changed = texts[39];
    changed.replace("SELECT 39 FROM DUAL", "SET ROLE ZELTA_USER IDENTIFIED BY ABC123");
    log.append({changed, {}, 0, {}});
    log.append({texts[0], {}, 0, {}});
    const auto logged = log.texts();
    // 40 × 2 entries, plus the changed text and texts[0], make 82.
    ASSERT_EQ(logged.size(), 82u);
    EXPECT_EQ(logged.at(80), "SET ROLE ZELTA_USER IDENTIFIED BY ***");
    EXPECT_EQ(logged.at(81), "SELECT 0 FROM DUAL");
    log.clear();
}

// the log and the engine mask with one rule: nothing of a password stays, whatever it holds
TEST(StatementLogTest, MasksTheRoleStatementOnly) {
    // Upper or lower case, a trailing ";", quotes, a ";" inside the password and two quoted pieces
    // all mask to "***" up to the end; a plain SELECT stays as it is.
    struct Case { const char* sql; const char* logged; };
    const Case cases[] = {
        {"SET ROLE ZELTA_USER IDENTIFIED BY ABC123", "SET ROLE ZELTA_USER IDENTIFIED BY ***"},
        {"set role zelta_user identified by abc123;", "set role zelta_user identified by ***"},
        {"SET ROLE ZELTA_USER IDENTIFIED BY \"quoted pw\"", "SET ROLE ZELTA_USER IDENTIFIED BY ***"},
        {"SET ROLE ZELTA_USER IDENTIFIED BY abc;def", "SET ROLE ZELTA_USER IDENTIFIED BY ***"},
        {"SET ROLE ZELTA_USER IDENTIFIED BY \"x\" \"y\"", "SET ROLE ZELTA_USER IDENTIFIED BY ***"},
        {"SELECT 1 FROM DUAL", "SELECT 1 FROM DUAL"},
    };
    for (const auto& c : cases) {
        data::StatementLog::instance().clear();
        data::StatementLog::instance().append({c.sql, {}, 0, {}});
        EXPECT_EQ(data::StatementLog::instance().texts().at(0), QString(c.logged)) << c.sql;
        // The engine's maskSecrets must give the same text as the log.
        EXPECT_EQ(data::sqlite::maskSecrets(c.sql), QString(c.logged)) << c.sql;
    }
    data::StatementLog::instance().clear();
}

// In a longer text only the password goes: the bracket that closes the statement
// of an error and whatever follows it stay, and a masked text masks to itself.
TEST(StatementLogTest, InAMessageThePasswordAloneIsMasked) {
    // In a message the mask stops at the last "]" that closes the statement, so "a]b c]" leaves
    // only that final bracket.
    struct Case {
        const char* text;
        const char* masked;
    };
    const Case cases[] = {
        {"ORA-01979: no [statement: SET ROLE R IDENTIFIED BY ABC123]",
         "ORA-01979: no [statement: SET ROLE R IDENTIFIED BY ***]"},
        {"ORA-01979: no [statement: SET ROLE R IDENTIFIED BY ***]",
         "ORA-01979: no [statement: SET ROLE R IDENTIFIED BY ***]"},
        {"ORA-01979: no [statement: SET ROLE R IDENTIFIED BY a]b c]",
         "ORA-01979: no [statement: SET ROLE R IDENTIFIED BY ***]"},
        {"Falhou (ORA-01979: no [statement: SET ROLE R identified  by ABC123]).",
         "Falhou (ORA-01979: no [statement: SET ROLE R identified  by ***])."},
        // a statement of its own: the password is the rest of it, "]" or not
        {"SET ROLE R IDENTIFIED BY a]b", "SET ROLE R IDENTIFIED BY ***"},
        {"no keyword [statement: SELECT 1 FROM DUAL]", "no keyword [statement: SELECT 1 FROM DUAL]"},
    };
    // An already masked text comes back unchanged, so masking twice is harmless.
    for (const auto& c : cases) EXPECT_EQ(data::sqlite::maskSecrets(c.text), QString(c.masked)) << c.text;
}
