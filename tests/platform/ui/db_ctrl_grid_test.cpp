/*
 * Tests a control grid that repeats one panel of controls over a dataset's rows: the live panel
 * stands on the current row, and every other place shows its row's text as the panel's edit would.
 * The fixture fills a cached empty result with twelve rows, L-1 to L-12, then builds the grid and
 * an edit inside its panel bound to NUMERO. Tests move the query or click places and check the
 * panel's place, the top row and the texts.
 */
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/ui/db_ctrl_grid.h"
#include "platform/ui/db_edits.h"
#include "tests/platform/data/data_fixture.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Twelve rows kept in the cache, so the eight places have to scroll.
class CtrlGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        datatest::openOn(conn, datatest::makeDatabase(dir, {"lots.sql"}));
        q.SetConnection(&conn);
        // WHERE 1 = 0 opens an empty set with the table's columns; with CachedUpdates the twelve
        // appended rows stay in the cache.
        q.SQL = {"SELECT ID_LOTE, NUMERO FROM LOTE WHERE 1 = 0"};
        q.CachedUpdates = true;
        q.Open();
        for (int i = 1; i <= 12; ++i) {
            q.Append();
            q.FieldByName("ID_LOTE").SetAsInteger(i);
            q.FieldByName("NUMERO").SetAsString(QString("L-%1").arg(i));
            q.Post();
        }
        q.First();
        ds.SetDataSet(&q);
        grid = new ui::DBCtrlGrid("DBCtrlGrid1", &host);
        grid->resize(200, grid->height());
        grid->SetDataSource(&ds);
        numero = new ui::DBEdit("DBEdit1", grid->Panel());
        numero->setGeometry(10, 2, 100, 22);
        numero->SetDataSource(&ds);
        numero->SetDataField("NUMERO");
    }

    QStringList shown() const {
        QStringList out;
        for (int place = 0; place < grid->RowCount(); ++place)
            out << (place == grid->PanelIndex() ? "[" + numero->text() + "]" : grid->RowText(place, numero));
        return out;
    }

    testsupport::TempDir dir;
    data::Connection conn;
    data::Query q;
    data::DataSource ds;
    QWidget host;
    ui::DBCtrlGrid* grid = nullptr;
    ui::DBEdit* numero = nullptr;
};

TEST_F(CtrlGridTest, ThePanelStandsOnTheCurrentRowAndScrollsToKeepItShown) {
    EXPECT_EQ(grid->height(), 8 * grid->PanelHeight());
    EXPECT_EQ(shown(), QStringList({"[L-1]", "L-2", "L-3", "L-4", "L-5", "L-6", "L-7", "L-8"}));
    EXPECT_EQ(grid->Panel()->y(), 0);

    q.MoveBy(2);
    EXPECT_EQ(grid->PanelIndex(), 2);
    EXPECT_EQ(grid->Panel()->y(), 2 * grid->PanelHeight());
    EXPECT_EQ(numero->text(), "L-3");

    // With eight places, the last of twelve rows makes the zero-based top row 4, showing L-5 to
    // L-12 with the panel on the bottom place.
    q.Last();
    EXPECT_EQ(grid->TopRow(), 4);
    EXPECT_EQ(shown(), QStringList({"L-5", "L-6", "L-7", "L-8", "L-9", "L-10", "L-11", "[L-12]"}));

    q.First();
    EXPECT_EQ(grid->TopRow(), 0);
    EXPECT_EQ(grid->PanelIndex(), 0);
}

TEST_F(CtrlGridTest, AClickOnARowMakesItCurrentAndTheEditWritesThatRow) {
    // Places are zero-based: place 3 is record 4.
    grid->ClickRow(3);
    EXPECT_EQ(q.RecNo(), 4);
    EXPECT_EQ(grid->PanelIndex(), 3);

    numero->setFocus();
    numero->DoEnter();
    numero->setText("X-4");
    QTest::keyClick(numero, Qt::Key_A);  // a key the user types puts the row in edit
    // The text is set again once the row is in edit, so DoExit writes X-4 to the field.
    numero->setText("X-4");
    numero->DoExit();
    q.Post();
    EXPECT_EQ(q.FieldByName("NUMERO").AsString(), "X-4");

    grid->ClickRow(0);  // moving off posts and the other row shows the value
    EXPECT_EQ(q.RecNo(), 1);
    EXPECT_EQ(grid->RowText(3, numero), "X-4");

    grid->ClickRow(7);  // places past the rows do nothing
    q.Close();
    q.SQL = {"SELECT ID_LOTE, NUMERO FROM LOTE WHERE 1 = 0"};
    q.Open();
    grid->ClickRow(2);
    // An empty set leaves the panel without a place: index -1, hidden, and places show empty text.
    EXPECT_EQ(grid->PanelIndex(), -1);
    EXPECT_FALSE(grid->Panel()->isVisibleTo(grid));
    EXPECT_EQ(grid->RowText(0, numero), "");
}

TEST_F(CtrlGridTest, AnInsertedRowGetsItsPlaceWithThePanelOnIt) {
    q.SetRecNo(3);
    // Inserting at record 3 gives the new row place 2 with the panel on it, pushing L-3 to place
    // 3; Cancel brings L-3 back to place 2.
    q.Insert();
    EXPECT_EQ(grid->PanelIndex(), 2);
    EXPECT_EQ(numero->text(), "");
    EXPECT_EQ(grid->RowText(3, numero), "L-3");
    q.Cancel();
    EXPECT_EQ(grid->RowText(2, numero), "L-3");
}

}  // namespace
