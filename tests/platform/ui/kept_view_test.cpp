/*
 * Checks ui::KeepViewWhenRowsStay, which reopens the lots query through the data source and keeps
 * the grid's model when the same rows come back. The fixture binds a two-column grid to the
 * source, counts the grid model's resets and records each event the source passes to subscribers.
 * Identical rows must give no reset and a single Scroll. Changed values, rows or columns, or an
 * edit with a value set, must give a reset and a DataSetChange. A throwing reopen must still give
 * a DataSetChange and pass its exception on.
 */
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/kept_view.h"
#include "tests/platform/data/data_fixture.h"
#include "tests/platform/ui/bound_controls_fixture.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {

// The lots in a grid, searched again by closing and opening their query, with
// what the grid and the source's controls heard of it.
class KeptViewTest : public uitest::BoundControlsFixture {
protected:
    void SetUp() override {
        datatest::openOn(conn, datatest::makeDatabase(dir, {"lots.sql"}));
        q.SetConnection(&conn);
        q.SQL = {"SELECT ID_LOTE, NUMERO, QTDE, OBS FROM LOTE ORDER BY ID_LOTE"};
        ds.SetDataSet(&q);
        q.Open();
        grid.SetDataSource(&ds);
        grid.AddColumn("NUMERO", "Número");
        grid.AddColumn("OBS", "Obs");
        // A reset here tells a rebuilt view from a kept one.
        QObject::connect(grid.model(), &QAbstractItemModel::modelReset, &grid, [this] { ++resets; });
        ds.subscribe([this](data::DataEvent e, data::Field*) { heard.push_back(e); });
    }
    void sql(const QString& text) {
        // A second query on the same connection, so the lots query sees the change only when it is
        // reopened.
        data::Query w(conn);
        w.SQL = {text};
        w.ExecSQL();
    }
    void searchAgain() {
        // The grid is passed as the control whose current cell and selection are kept.
        ui::KeepViewWhenRowsStay(ds,
                                 [this] {
                                     q.Close();
                                     q.Open();
                                 },
                                 {&grid});
    }

    ui::DBGrid grid{"grid", nullptr};
    int resets = 0;
    std::vector<data::DataEvent> heard;
};

TEST_F(KeptViewTest, TheSameRowsKeepTheGridAndItFollowsTheRowLeftCurrent) {
    // a cell of another column current, and another one selected beside it
    q.Last();
    // Row 2 is the third lot, and column 1 is OBS, so the current cell is not in the first column.
    grid.setCurrentIndex(grid.model()->index(2, 1));
    grid.selectionModel()->select(grid.model()->index(1, 0), QItemSelectionModel::Select);
    heard.clear();
    searchAgain();
    EXPECT_EQ(resets, 0);
    // Same rows: only a Scroll is heard, since the reopen leaves the query on its first row.
    EXPECT_EQ(heard, std::vector<data::DataEvent>{data::DataEvent::Scroll});
    EXPECT_EQ(grid.model()->rowCount(), 3);
    // as a new data set leaves it: the first column of the row left current, alone selected
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(0, 0));
    EXPECT_EQ(grid.selectionModel()->selectedIndexes(), QModelIndexList{grid.model()->index(0, 0)});

    // an edit that set nothing is the rows as read too
    q.Edit();
    heard.clear();
    searchAgain();
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(q.State(), data::DataSetState::Browse);
}

TEST_F(KeptViewTest, AnythingElseIsANewDataSetToTheControls) {
    struct Case {
        const char* name;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"a value changed", [this] { sql("UPDATE LOTE SET OBS = 'lida' WHERE ID_LOTE = 3"); }},
        {"a value cleared", [this] { sql("UPDATE LOTE SET OBS = NULL WHERE ID_LOTE = 2"); }},
        {"a row fewer", [this] { sql("DELETE FROM LOTE WHERE ID_LOTE = 1"); }},
        {"a row more", [this] { sql("INSERT INTO LOTE (ID_LOTE, NUMERO, QTDE) VALUES (4, 'L-004', 5)"); }},
        {"other columns", [this] { q.SQL = {"SELECT ID_LOTE, NUMERO, OBS FROM LOTE ORDER BY ID_LOTE"}; }},
        {"a row edited",
         [this] {
             q.Edit();
             q.FieldByName("OBS").SetAsString("digitada");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        resets = 0;
        heard.clear();
        searchAgain();
        EXPECT_GE(resets, 1);
        EXPECT_NE(std::find(heard.begin(), heard.end(), data::DataEvent::DataSetChange), heard.end());
        EXPECT_EQ(grid.model()->rowCount(), q.RecordCount());
        // The index is taken before q.Last() so it names the grid's last row, OBS column.
        const QModelIndex last = grid.model()->index(q.RecordCount() - 1, 1);
        q.Last();
        EXPECT_EQ(grid.model()->data(last).toString(), q.FieldByName("OBS").AsString());
    }
}

TEST_F(KeptViewTest, AFailedSearchIsANewDataSetAndItsErrorGoesOn) {
    heard.clear();
    // No grid list is passed: the error must still reach the source's controls.
    EXPECT_THROW(ui::KeepViewWhenRowsStay(ds,
                                          [this] {
                                              q.Close();
                                              throw std::runtime_error("refused");
                                          }),
                 std::runtime_error);
    EXPECT_TRUE(ds.Enabled);
    EXPECT_EQ(heard, std::vector<data::DataEvent>{data::DataEvent::DataSetChange});
    // The query was closed before the throw, so the grid shows no rows.
    EXPECT_EQ(grid.model()->rowCount(), 0);
}

}  // namespace
