/*
 * Tests datasets that write their rows through an UpdateSql object, with cached updates and
 * without. It also tests how a Database attaches to an engine handle or opens from its own
 * parameters. With CachedUpdates set, Post, Append and Delete change only the rows in memory.
 * ApplyUpdates runs the insert, modify and delete statements, CommitUpdates then clears the cache,
 * and CancelUpdates restores the fetched rows. The fixture builds a database from lots.sql and
 * opens the query through the alias DATA_BASE.
 */
#include "platform/data/error.h"
#include "platform/data/query.h"
#include "platform/data/sqlite/engine.h"
#include "platform/data/statement_log.h"
#include "tests/platform/data/data_fixture.h"

#include <gtest/gtest.h>

namespace {

// The lot list of a permit screen: a query of the database kind, its rows
// written through an update object with :OLD_ keys.
class CachedUpdatesTest : public ::testing::Test {
protected:
    // Statements use :NAME for a row's new value and :OLD_NAME for the value as fetched, which
    // lets the modify find a row whose key changed.
    void SetUp() override {
        path = datatest::makeDatabase(dir, {"lots.sql"});
        db.Params.SetValue("SERVER NAME", path);
        upd.InsertSQL = {"INSERT INTO LOTE (ID_LOTE, NUMERO, QTDE) VALUES (:ID_LOTE, :NUMERO, :QTDE)"};
        upd.ModifySQL = {"UPDATE LOTE SET NUMERO = :NUMERO, QTDE = :QTDE, ID_LOTE = :ID_LOTE",
                         " WHERE ID_LOTE = :OLD_ID_LOTE"};
        upd.DeleteSQL = {"DELETE FROM LOTE WHERE ID_LOTE = :OLD_ID_LOTE"};
        q.Name = "MainTable";
        // The alias matches the Database named Data_Base regardless of case.
        q.SetDatabaseName("DATA_BASE");
        q.SQL = {"SELECT ID_LOTE, NUMERO, QTDE FROM LOTE ORDER BY ID_LOTE"};
        q.CachedUpdates = true;
        q.UpdateObject = &upd;
        q.Open();
    }
    // Counts rows straight from the file, past the query's cache, to see what has really been
    // written.
    long long count(const char* where = "1 = 1") {
        return datatest::countRows(path, QString("SELECT COUNT(*) FROM LOTE WHERE %1").arg(where));
    }

    testsupport::TempDir dir;
    QString path;
    data::Database db{"Data_Base"};
    data::UpdateSql upd;
    data::Query q;
};

}  // namespace

TEST_F(CachedUpdatesTest, PostsStayInTheCacheUntilApplied) {
    q.Edit();
    q.FieldByName("QTDE").SetAsInteger(11);
    q.Post();
    q.Append();
    q.FieldByName("ID_LOTE").SetAsInteger(4);
    q.FieldByName("NUMERO").SetAsString("L-004");
    q.Post();
    q.Locate("ID_LOTE", core::Variant(2));
    q.Delete();

    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(count("QTDE = 11"), 0);
    // Only this query is attached to the database.
    EXPECT_EQ(db.DataSetCount(), 1);

    q.ApplyUpdates();
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(count("ID_LOTE = 1 AND QTDE = 11"), 1);
    EXPECT_EQ(count("ID_LOTE = 4"), 1);
    EXPECT_EQ(count("ID_LOTE = 2"), 0);
    EXPECT_TRUE(q.UpdatesPending());  // until the cache is committed

    q.CommitUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    q.First();
    // After commit the applied values become the old ones, so OldValue reads 11.
    EXPECT_EQ(q.FieldByName("QTDE").OldValue().toInt(), 11);
}

TEST_F(CachedUpdatesTest, TheOldKeyFindsARowWhoseKeyChanged) {
    q.Edit();
    q.FieldByName("ID_LOTE").SetAsInteger(100);
    q.Post();
    // Until the apply, OldValue still holds the fetched key, which :OLD_ID_LOTE uses to locate the
    // row.
    EXPECT_EQ(q.FieldByName("ID_LOTE").OldValue().toInt(), 1);
    q.ApplyUpdates();
    q.CommitUpdates();
    EXPECT_EQ(count("ID_LOTE = 100"), 1);
    EXPECT_EQ(count("ID_LOTE = 1"), 0);
}

TEST_F(CachedUpdatesTest, CancelPutsEveryRowBackAsFetched) {
    q.Edit();
    q.FieldByName("NUMERO").SetAsString("changed");
    q.Post();
    q.Next();
    q.Delete();
    q.Append();
    q.FieldByName("ID_LOTE").SetAsInteger(7);
    q.Post();
    // Cancel discards the edit, the delete and the append alike.
    q.CancelUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next()) rows << q.FieldByName("NUMERO").AsString();
    EXPECT_EQ(rows.join(","), "L-001,L-002,L-003");
    q.ApplyUpdates();  // nothing left to write
    EXPECT_EQ(count("NUMERO = 'changed'"), 0);
}

TEST_F(CachedUpdatesTest, AStatementTouchingNoRowFailsTheApplyAndWritesNothing) {
    q.Edit();
    q.FieldByName("QTDE").SetAsInteger(99);
    q.Post();
    q.Next();
    q.Edit();
    q.FieldByName("QTDE").SetAsInteger(98);
    q.Post();
    // another station removed the second lot meanwhile
    data::Query other;
    other.SetDatabaseName("Data_Base");
    other.SQL = {"DELETE FROM LOTE WHERE ID_LOTE = 2"};
    // Removing lot 2 behind the query's back makes its modify statement match no row.
    other.ExecSQL();

    try {
        q.ApplyUpdates();
        FAIL() << "no error";
    } catch (const data::UpdateError& e) {
        EXPECT_TRUE(e.message().contains("MainTable")) << e.message().toStdString();
        // The error names the dataset and the zero row count.
        EXPECT_TRUE(e.message().contains("0 rows")) << e.message().toStdString();
    }
    EXPECT_EQ(count("QTDE = 99"), 0);  // the first row's write went back with the rest
    EXPECT_TRUE(q.UpdatesPending());
    // The apply opened its own transaction and rolled it back, so none is left open and the cache
    // stays pending.
    EXPECT_FALSE(db.InTransaction());
}

TEST_F(CachedUpdatesTest, InACallersTransactionTheApplyLeavesTheRollbackToIt) {
    db.StartTransaction();
    q.Edit();
    q.FieldByName("QTDE").SetAsInteger(55);
    q.ApplyUpdates();  // posts the edit first
    // Inside a transaction the caller started, the apply leaves that transaction open. The
    // caller's rollback then undoes the write while the cache stays pending.
    EXPECT_TRUE(db.InTransaction());
    db.Rollback();
    EXPECT_EQ(count("QTDE = 55"), 0);
    EXPECT_TRUE(q.UpdatesPending());
}

TEST_F(CachedUpdatesTest, AParameterThatNamesNoFieldIsRefused) {
    // QUANTIDADE matches no field of the query, so the apply fails and names that parameter.
    upd.ModifySQL = {"UPDATE LOTE SET QTDE = :QUANTIDADE WHERE ID_LOTE = :OLD_ID_LOTE"};
    q.Edit();
    q.FieldByName("QTDE").SetAsInteger(1);
    q.Post();
    try {
        q.ApplyUpdates();
        FAIL() << "no error";
    } catch (const data::UpdateError& e) {
        EXPECT_TRUE(e.message().contains("QUANTIDADE"));
    }
}

TEST_F(CachedUpdatesTest, WithoutCacheAnUpdateObjectWritesAtEveryPost) {
    data::Query live;
    live.SetDatabaseName("Data_Base");
    live.SQL = q.SQL;
    live.UpdateObject = &upd;
    // Without CachedUpdates, each Post or Delete runs its statement at once.
    live.Open();
    live.Edit();
    live.FieldByName("QTDE").SetAsInteger(77);
    live.Post();
    EXPECT_EQ(count("QTDE = 77"), 1);
    live.Delete();
    EXPECT_EQ(count("ID_LOTE = 1"), 0);

    // a write that finds no row leaves the row in edit
    data::Query del;
    del.SetDatabaseName("Data_Base");
    del.SQL = {"DELETE FROM LOTE WHERE ID_LOTE = 2"};
    del.ExecSQL();
    live.Edit();
    live.FieldByName("QTDE").SetAsInteger(1);
    EXPECT_THROW(live.Post(), data::UpdateError);
    // The failed post keeps the dataset in Edit, so the change can be corrected or cancelled.
    EXPECT_EQ(live.State(), data::DataSetState::Edit);
}

TEST(DatabaseTest, AnAttachedHandleRunsNoAfterConnectAndClosingReleasesIt) {
    testsupport::TempDir dir;
    const QString path = datatest::makeDatabase(dir, {"lots.sql"});
    data::sqlite::Engine host(path, "HOST", "", false);

    data::Database db("Data_Base");
    int connects = 0;
    db.AfterConnect = [&](data::Database&) { ++connects; };
    // With a handle set, the database uses it as its session, so opening the query runs no
    // AfterConnect.
    db.SetHandle(&host);
    EXPECT_EQ(data::Database::find("DATA_BASE"), &db);
    EXPECT_EQ(data::Database::find("other"), nullptr);

    data::Query q;
    q.SetDatabaseName("Data_Base");
    q.SQL = {"SELECT * FROM LOTE"};
    q.Open();
    EXPECT_EQ(connects, 0);
    EXPECT_EQ(q.FieldByName("QTDE").DataType(), data::FieldType::Float);

    db.SetHandle(nullptr);  // detaching closes the datasets, the host's handle stays open
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(db.Connected());
    // The host's handle still answers queries after the detach.
    EXPECT_EQ(host.execute("SELECT COUNT(*) FROM LOTE").rows.at(0).at(0).toInt(), 3);

    // with no handle it opens a session of its own from its parameters
    db.Params.Add("SERVER NAME=" + path);
    db.Params.Add("LANGUAGE=2");
    db.Params.Add("LANGUAGE=3");
    // Values looks names up in any case and returns the first of repeated entries.
    EXPECT_EQ(db.Params.Values("language"), "2");
    q.Open();
    // Opening its own session runs AfterConnect once.
    EXPECT_EQ(connects, 1);
    db.Close();
    EXPECT_FALSE(q.Active());
}

TEST(DatabaseTest, AFailedOpenLeavesItClosedWithoutShowingThePassword) {
    testsupport::TempDir dir;
    const QString missing = dir.file("missing.db");
    data::Database db("Data_Base");
    db.Params.Add("SERVER NAME=" + missing);
    db.Params.Add("USER NAME=ESCRITORIO");
    db.Params.Add("PASSWORD=s3cret-login");
    try {
        db.Open();
        FAIL() << "no error";
    } catch (const core::Exception& e) {
        const QString head = QString("Cannot connect database 'Data_Base' to '%1' as 'ESCRITORIO': ").arg(missing);
        EXPECT_TRUE(e.message().startsWith(head)) << e.message().toStdString();
        // The message gives the alias, the server name and the user, but never the password.
        EXPECT_FALSE(e.message().contains("s3cret-login"));
    }
    EXPECT_FALSE(db.Connected());

    // a failed after-connect closes the session it had; the next open starts again
    db.Params.SetValue("SERVER NAME", datatest::makeDatabase(dir, {"lots.sql"}));
    int connects = 0;
    db.AfterConnect = [&](data::Database& d) {
        // Only the first AfterConnect fails, so the first Open throws and the second succeeds.
        if (++connects == 1) d.execute("SELECT * FROM NO_SUCH_TABLE");
    };
    EXPECT_THROW(db.Open(), core::Exception);
    EXPECT_FALSE(db.Connected());
    db.Open();
    EXPECT_TRUE(db.Connected());
    // Each Open ran AfterConnect once.
    EXPECT_EQ(connects, 2);
}
