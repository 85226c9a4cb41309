/*
 * Checks a Query as a dataset over the LOTE rows: the order of its events, navigation and Locate,
 * field reads and conversions, edit states, refused posts, DataSource notifications, and
 * InsertRows. The fixture opens a connection on a fresh database and gives Q_Lote a select of six
 * columns ordered by ID_LOTE. Recorder replaces every event handler of a query with one that
 * appends the event's name; take() returns the names joined by spaces and clears them.
 */
#include "platform/core/exception.h"
#include "platform/data/error.h"
#include "platform/data/query.h"
#include "tests/platform/data/data_fixture.h"

#include <gtest/gtest.h>

namespace {

// Records the events of a query by name, in order.
struct Recorder {
    QStringList events;
    void watch(data::Query& q) {
        // Builds one handler per event name; each replaces whatever handler that event had before.
        auto on = [this](const char* name) { return [this, name](data::Query&) { events << name; }; };
        q.BeforeOpen = on("BeforeOpen");
        q.AfterOpen = on("AfterOpen");
        q.BeforeClose = on("BeforeClose");
        q.AfterClose = on("AfterClose");
        q.BeforeScroll = on("BeforeScroll");
        q.AfterScroll = on("AfterScroll");
        q.BeforeInsert = on("BeforeInsert");
        q.OnNewRecord = on("OnNewRecord");
        q.AfterInsert = on("AfterInsert");
        q.BeforeEdit = on("BeforeEdit");
        q.AfterEdit = on("AfterEdit");
        q.BeforePost = on("BeforePost");
        q.AfterPost = on("AfterPost");
        q.BeforeCancel = on("BeforeCancel");
        q.AfterCancel = on("AfterCancel");
        q.BeforeDelete = on("BeforeDelete");
        q.AfterDelete = on("AfterDelete");
    }
    QString take() {
        const QString s = events.join(" ");
        events.clear();
        return s;
    }
};

class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The database path is passed straight to openOn, so the connection owns the only open
        // session on it.
        datatest::openOn(conn, datatest::makeDatabase(dir, {"lots.sql"}));
        q.Name = "Q_Lote";
        q.SetConnection(&conn);
        // The SQL is given as a list of lines.
        q.SQL = {"SELECT ID_LOTE, NUMERO, QTDE, PESO, DATA_ABATE, OBS", "  FROM LOTE", " ORDER BY ID_LOTE"};
    }
    testsupport::TempDir dir;
    data::Connection conn;
    data::Query q;
    Recorder rec;
};

}  // namespace

TEST_F(DataSetTest, EventsComeInThePlatformsOrder) {
    rec.watch(q);
    q.Open();
    // Opening onto a first row fires AfterScroll as well.
    EXPECT_EQ(rec.take(), "BeforeOpen AfterOpen AfterScroll");
    q.Next();
    EXPECT_EQ(rec.take(), "BeforeScroll AfterScroll");
    q.Edit();
    EXPECT_EQ(rec.take(), "BeforeEdit AfterEdit");
    q.FieldByName("OBS").SetAsString("x");
    q.Post();
    EXPECT_EQ(rec.take(), "BeforePost AfterPost");
    q.Append();
    // Append first scrolls away from the current row, then fills the new row with OnNewRecord.
    EXPECT_EQ(rec.take(), "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll");
    q.Cancel();
    EXPECT_EQ(rec.take(), "BeforeCancel AfterCancel");
    q.Delete();
    // Delete scrolls too, since another row becomes current.
    EXPECT_EQ(rec.take(), "BeforeDelete BeforeScroll AfterDelete AfterScroll");
    q.Close();
    EXPECT_EQ(rec.take(), "BeforeClose AfterClose");

    q.SQL = {"SELECT * FROM LOTE WHERE 1 = 0"};
    q.Open();  // no row: no scroll
    EXPECT_EQ(rec.take(), "BeforeOpen AfterOpen");
}

TEST_F(DataSetTest, NavigationWalksEveryRowOnce) {
    q.Open();
    // Right after Open the first row is current and Bof is true.
    EXPECT_TRUE(q.Bof());
    EXPECT_EQ(q.RecordCount(), 3);
    QStringList seen;
    while (!q.Eof()) {
        seen << q.FieldByName("numero").AsString();
        q.Next();
    }
    EXPECT_EQ(seen.join(","), "L-001,L-002,L-003");
    EXPECT_EQ(q.RecNo(), 3);  // Eof stays on the last row
    q.Prior();
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_FALSE(q.Eof());
    q.First();
    EXPECT_TRUE(q.Bof());
    // Prior on the first row stays there.
    q.Prior();
    EXPECT_TRUE(q.Bof());
    EXPECT_EQ(q.RecNo(), 1);
    q.Last();
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.FieldByName("QTDE").AsInteger(), 30);

    // The first option makes case not count ("l-002" finds L-002); the second accepts a match on
    // the start of a value.
    EXPECT_TRUE(q.Locate("NUMERO", core::Variant("l-002"), {true, false}));
    EXPECT_EQ(q.RecNo(), 2);
    // A partial "L-00" stops at the first matching row, row 1.
    EXPECT_TRUE(q.Locate("NUMERO", core::Variant("L-00"), {false, true}));
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_TRUE(q.Locate("ID_LOTE", core::Variant(3)));
    EXPECT_EQ(q.RecNo(), 3);
    EXPECT_FALSE(q.Locate("NUMERO", core::Variant("l-002")));  // case counts unless asked
    EXPECT_EQ(q.RecNo(), 3);
}

TEST_F(DataSetTest, FieldsReadInEveryFormAndNullReadsAsZero) {
    q.Open();
    const data::Field& peso = q.FieldByName("PESO");
    // As a string the float reads with a comma decimal separator.
    EXPECT_EQ(peso.AsString(), "4500,5");
    EXPECT_DOUBLE_EQ(peso.AsFloat(), 4500.5);
    EXPECT_EQ(q.FieldByName("ID_LOTE").AsInteger(), 1);
    // A null field reads as "" and as 0.0.
    EXPECT_TRUE(q.FieldByName("OBS").IsNull());
    EXPECT_EQ(q.FieldByName("OBS").AsString(), "");
    EXPECT_EQ(q.FieldByName("OBS").AsFloat(), 0.0);
    EXPECT_EQ(q.FieldByName("NUMERO").DataType(), data::FieldType::String);
    try {
        // A string field does not convert to a float; the error names the field.
        q.FieldByName("NUMERO").AsFloat();
        FAIL() << "no error";
    } catch (const data::Error& e) {
        EXPECT_TRUE(e.message().contains("NUMERO")) << e.message().toStdString();
    }
}

TEST_F(DataSetTest, EditingFollowsTheStates) {
    EXPECT_EQ(q.State(), data::DataSetState::Inactive);
    // Edit on a closed query throws.
    EXPECT_THROW(q.Edit(), data::Error);
    q.Open();
    EXPECT_EQ(q.State(), data::DataSetState::Browse);
    EXPECT_THROW(q.FieldByName("OBS").SetAsString("x"), data::Error);  // not in edit

    q.Edit();
    EXPECT_EQ(q.State(), data::DataSetState::Edit);
    // The string is converted to the field's integer type.
    q.FieldByName("QTDE").SetAsString("12");
    EXPECT_EQ(q.FieldByName("QTDE").Value().type(), core::VarType::Int32);
    // OldValue keeps the value from before the edit.
    EXPECT_EQ(q.FieldByName("QTDE").OldValue().toInt(), 10);
    EXPECT_THROW(q.FieldByName("QTDE").SetAsString("doze"), data::Error);
    q.Cancel();
    // Cancel brings back 10.
    EXPECT_EQ(q.FieldByName("QTDE").AsInteger(), 10);

    // moving on posts a changed row, drops an unchanged one
    q.Edit();
    q.FieldByName("OBS").SetAsString("moved");
    q.Next();
    EXPECT_EQ(q.State(), data::DataSetState::Browse);
    q.First();
    EXPECT_EQ(q.FieldByName("OBS").AsString(), "moved");

    q.Insert();
    EXPECT_EQ(q.State(), data::DataSetState::Insert);
    EXPECT_TRUE(q.FieldByName("ID_LOTE").IsNull());
    q.FieldByName("ID_LOTE").SetAsInteger(9);
    q.Post();
    EXPECT_EQ(q.RecordCount(), 4);
    // Insert puts the row before the current one, so ID 9 is row 1.
    EXPECT_EQ(q.RecNo(), 1);  // inserted before the current row
    q.Last();
    q.Append();
    q.FieldByName("ID_LOTE").SetAsInteger(10);
    q.Post();
    // Append after Last puts the row at the end, row 5.
    EXPECT_EQ(q.RecNo(), 5);
    q.Delete();
    EXPECT_EQ(q.RecordCount(), 4);
    // Deleting row 5 makes row 4 current: rows 9, 1, 2, 3 remain, so the ID is 3.
    EXPECT_EQ(q.FieldByName("ID_LOTE").AsInteger(), 3);
}

TEST_F(DataSetTest, ARefusedPostLeavesTheRowInEdit) {
    q.BeforePost = [](data::Query& ds) {
        // core::Abort from BeforePost refuses the post.
        if (ds.FieldByName("QTDE").AsInteger() > 100) throw core::Abort();
    };
    q.Open();
    q.Edit();
    q.FieldByName("QTDE").SetAsInteger(500);
    EXPECT_THROW(q.Post(), core::Abort);
    // After the refusal the row stays in Edit with 500, so it can be corrected and posted again.
    EXPECT_EQ(q.State(), data::DataSetState::Edit);
    EXPECT_EQ(q.FieldByName("QTDE").AsInteger(), 500);
    q.FieldByName("QTDE").SetAsInteger(50);
    q.Post();
    EXPECT_EQ(q.State(), data::DataSetState::Browse);
    EXPECT_EQ(q.FieldByName("QTDE").AsInteger(), 50);

    // OnNewRecord fills defaults; a failing one leaves no new row
    q.OnNewRecord = [](data::Query& ds) { ds.FieldByName("QTDE").SetAsInteger(1); };
    q.Append();
    EXPECT_EQ(q.FieldByName("QTDE").AsInteger(), 1);
    // Values set by OnNewRecord do not count as changes.
    EXPECT_FALSE(q.Modified());
    q.Cancel();
    q.OnNewRecord = [](data::Query&) { throw core::Exception("no"); };
    // A failing OnNewRecord leaves no new row: the query goes back to Browse with three rows.
    EXPECT_THROW(q.Append(), core::Exception);
    EXPECT_EQ(q.State(), data::DataSetState::Browse);
    EXPECT_EQ(q.RecordCount(), 3);
}

TEST_F(DataSetTest, DataSourcesHearOfChangesUnlessControlsAreDisabled) {
    data::DataSource ds(&q);
    QStringList heard;
    // Each notification is recorded by kind; a field change carries the field's name.
    ds.subscribe([&](data::DataEvent e, data::Field* f) {
        switch (e) {
        case data::DataEvent::StateChange: heard << "state"; break;
        case data::DataEvent::DataSetChange: heard << "dataset"; break;
        case data::DataEvent::RowsAdded: heard << "added"; break;
        case data::DataEvent::Scroll: heard << "scroll"; break;
        case data::DataEvent::RecordChange: heard << "record"; break;
        case data::DataEvent::FieldChange: heard << "field:" + f->FieldName(); break;
        case data::DataEvent::UpdateData: heard << "update"; break;
        }
    });
    q.Open();
    q.Next();
    q.Edit();
    q.FieldByName("OBS").SetAsString("y");
    q.Post();
    // Open gives state and dataset, Next a scroll, Edit a state, the set a field change, and Post
    // update, state and record.
    EXPECT_EQ(heard.join(" "), "state dataset scroll state field:OBS update state record");
    heard.clear();
    q.DisableControls();
    q.First();
    q.Next();
    // While controls are disabled no notification arrives.
    EXPECT_TRUE(heard.isEmpty());
    q.EnableControls();
    // Enabling them sends one dataset notification for all the moves missed.
    EXPECT_EQ(heard.join(" "), "dataset");
}

// Rows of another query go in at a place: the current record stays current and
// no move event fires; rows of other columns, or a query in edit, are refused.
TEST_F(DataSetTest, InsertRowsTakesAnotherQuerysRowsInPlace) {
    // Only RowsAdded is recorded in detail, with its position and count; anything but a state
    // change counts as "other".
    data::DataSource ds(&q);
    QStringList heard;
    ds.subscribe([&](data::DataEvent e, data::Field*) {
        if (e == data::DataEvent::RowsAdded)
            heard << QString("added %1+%2").arg(q.lastAdded().at).arg(q.lastAdded().count);
        else if (e != data::DataEvent::StateChange)
            heard << "other";
    });
    q.Open();
    q.SetRecNo(2);
    // IDs 7 and 8 are written after q was opened, so only novos holds them.
    conn.execute("INSERT INTO LOTE VALUES (7, 'L-007', 70, 1, '2024-03-06 00:00:00', NULL)");
    conn.execute("INSERT INTO LOTE VALUES (8, 'L-008', 80, 1, '2024-03-06 00:00:00', NULL)");
    data::Query novos(conn);
    novos.SQL = {"SELECT ID_LOTE, NUMERO, QTDE, PESO, DATA_ABATE, OBS FROM LOTE WHERE ID_LOTE > 3 ORDER BY ID_LOTE"};
    novos.Open();
    heard.clear();
    rec.watch(q);

    // Two rows go in at position 1, after L-001.
    q.InsertRows(novos, 1);
    EXPECT_EQ(heard, QStringList({"added 1+2"}));
    EXPECT_EQ(rec.take(), "");
    EXPECT_EQ(q.RecordCount(), 5);
    // The current row L-002 moves from 2 to 4 because two rows went in before it.
    EXPECT_EQ(q.RecNo(), 4);
    EXPECT_EQ(q.FieldByName("NUMERO").AsString(), "L-002");
    QStringList order;
    for (q.First(); !q.Eof(); q.Next()) order << q.FieldByName("NUMERO").AsString();
    EXPECT_EQ(order, QStringList({"L-001", "L-007", "L-008", "L-002", "L-003"}));
    EXPECT_EQ(q.FieldByName("QTDE").DataType(), novos.FieldByName("QTDE").DataType());

    // at the end of an empty query: its first row becomes current, as an open leaves it
    data::Query vazia(conn);
    vazia.SQL = {"SELECT ID_LOTE, NUMERO, QTDE, PESO, DATA_ABATE, OBS FROM LOTE WHERE ID_LOTE < 0"};
    vazia.Open();
    // On an empty query the first inserted row becomes current, with Eof false.
    vazia.InsertRows(novos, 0);
    EXPECT_EQ(vazia.RecNo(), 1);
    EXPECT_FALSE(vazia.Eof());
    EXPECT_EQ(vazia.FieldByName("NUMERO").AsString(), "L-007");

    data::Query outras(conn);
    outras.SQL = {"SELECT ID_LOTE, NUMERO FROM LOTE"};
    outras.Open();
    // Rows with different columns are refused, as is a query in Edit.
    EXPECT_THROW(q.InsertRows(outras, 0), data::Error);
    q.Edit();
    EXPECT_THROW(q.InsertRows(novos, 0), data::Error);
    q.Cancel();
    // A position past the row count is refused, and the count stays 5.
    EXPECT_THROW(q.InsertRows(novos, 99), data::Error);
    EXPECT_EQ(q.RecordCount(), 5);
}
