#include "platform/core/format.h"
#include "platform/data/error.h"
#include "platform/data/query.h"
#include "tests/platform/data/data_fixture.h"

#include <gtest/gtest.h>

// What grids and listings need of a query: rows read in place, a tick column
// that is selection rather than data, expression columns of the right kind and
// values shown and typed in the workstation's format.

namespace {

class RowsForScreens : public ::testing::Test {
protected:
    void SetUp() override {
        path = datatest::makeDatabase(dir, {"lots.sql"});
        db.Params.SetValue("SERVER NAME", path);
        upd.ModifySQL = {"UPDATE LOTE SET NUMERO = :NUMERO, QTDE = :QTDE WHERE ID_LOTE = :OLD_ID_LOTE"};
        q.Name = "MainTable";
        q.SetDatabaseName("Data_Base");
        q.SQL = {"SELECT ID_LOTE, NUMERO, QTDE, 0 FLAG FROM LOTE ORDER BY ID_LOTE"};
        q.CachedUpdates = true;
        q.UpdateObject = &upd;
        q.DeclareSelectionField("flag");
    }
    long long count(const char* where) {
        return datatest::countRows(path, QString("SELECT COUNT(*) FROM LOTE WHERE %1").arg(where));
    }
    void tick(int recNo, int value) {
        q.SetRecNo(recNo);
        q.Edit();
        q.FieldByName("FLAG").SetAsInteger(value);
        q.Post();
    }
    QString column(int index) {
        QStringList out;
        for (int r = 0; r < q.viewCount(); ++r) out << q.viewValue(r, index).toString();
        return out.join(" ");
    }

    testsupport::TempDir dir;
    QString path;
    data::Database db{"Data_Base"};
    data::UpdateSql upd;
    data::Query q;
};

}  // namespace

TEST_F(RowsForScreens, RowsAreReadInPlaceWithoutMovingOrEvents) {
    q.Open();
    int scrolls = 0;
    q.BeforeScroll = q.AfterScroll = [&](data::Query&) { ++scrolls; };
    q.SetRecNo(2);
    scrolls = 0;

    EXPECT_EQ(column(1), "L-001 L-002 L-003");
    EXPECT_EQ(q.viewCurrent(), 1);

    // the row being edited shows its edit; a row being inserted has its place
    q.Edit();
    q.FieldByName("NUMERO").SetAsString("EDITADO");
    EXPECT_EQ(column(1), "L-001 EDITADO L-003");
    q.Cancel();
    q.Insert();
    scrolls = 0;
    q.FieldByName("NUMERO").SetAsString("NOVO");
    EXPECT_EQ(q.viewCount(), 4);
    EXPECT_EQ(q.viewCurrent(), 1);
    EXPECT_EQ(column(1), "L-001 NOVO L-002 L-003");
    EXPECT_EQ(q.RecNo(), 2);
    EXPECT_EQ(scrolls, 0);

    // out of range and on a closed query: Null, no failure
    EXPECT_TRUE(q.viewValue(9, 1).isNull());
    EXPECT_TRUE(q.viewValue(0, 42).isNull());
    q.Cancel();
    q.Close();
    EXPECT_EQ(q.viewCount(), 0);
    EXPECT_EQ(q.viewCurrent(), -1);
}

TEST_F(RowsForScreens, ATickIsNeverAPendingChange) {
    q.Open();
    tick(1, 1);
    tick(3, 1);
    EXPECT_EQ(column(3), "1 0 1");
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(q.CurrentUpdateStatus(), data::UpdateStatus::Unmodified);
    // as fetched, so a comparison of new and old values sees no change
    EXPECT_EQ(q.FieldByName("FLAG").OldValue().toString(), "1");

    // a real change beside a tick is written once; the tick stays a tick
    q.SetRecNo(2);
    q.Edit();
    q.FieldByName("QTDE").SetAsInteger(21);
    q.Post();
    tick(2, 1);
    EXPECT_EQ(q.CurrentUpdateStatus(), data::UpdateStatus::Modified);
    EXPECT_EQ(q.FieldByName("QTDE").OldValue().toString(), "20");
    EXPECT_EQ(q.FieldByName("FLAG").OldValue().toString(), "1");
    q.ApplyUpdates();
    q.CommitUpdates();
    EXPECT_EQ(count("QTDE = 21"), 1);
    EXPECT_EQ(column(3), "1 1 1");

    // cancelling the cache keeps the ticks: they are no change to undo
    tick(1, 0);
    q.CancelUpdates();
    EXPECT_EQ(column(3), "0 1 1");
}

TEST_F(RowsForScreens, ATickWritesNothingOutsideTheCacheEither) {
    // an update that would touch no row raises: a write of the tick would show
    upd.ModifySQL = {"UPDATE LOTE SET QTDE = :QTDE WHERE ID_LOTE = -1"};
    q.CachedUpdates = false;
    q.Open();
    EXPECT_NO_THROW(tick(2, 1));
    EXPECT_EQ(column(3), "0 1 0");
    q.Edit();
    q.FieldByName("QTDE").SetAsInteger(5);
    EXPECT_THROW(q.Post(), data::UpdateError);
}

TEST_F(RowsForScreens, ExpressionColumnsTakeTheKindOfTheirValues) {
    q.SQL = {"SELECT NVL(DATA_ABATE, TRUNC(SYSDATE)) DATA, TO_CHAR(DATA_ABATE, 'DD/MM/YYYY') TEXTO,",
             "       QTDE * 2 DOBRO FROM LOTE ORDER BY ID_LOTE"};
    q.Open();
    EXPECT_EQ(q.FieldByName("DATA").DataType(), data::FieldType::DateTime);
    EXPECT_EQ(q.FieldByName("DATA").AsDateTime(), core::encodeDate(2024, 3, 5));
    EXPECT_EQ(q.FieldByName("TEXTO").DataType(), data::FieldType::String);
    EXPECT_EQ(q.FieldByName("TEXTO").AsString(), "05/03/2024");
    EXPECT_EQ(q.FieldByName("DOBRO").DataType(), data::FieldType::Float);
}

TEST_F(RowsForScreens, ValuesShowAndAreTypedInTheWorkstationsFormat) {
    q.SQL = {"SELECT ID_LOTE, NUMERO, PESO, DATA_ABATE FROM LOTE ORDER BY ID_LOTE"};
    q.Open();
    data::Field& peso = q.FieldByName("PESO");
    data::Field& data = q.FieldByName("DATA_ABATE");
    EXPECT_EQ(peso.DisplayText(), "4500,5");
    peso.SetDisplayFormat("##,###,##0.00");
    data.SetDisplayFormat("dd/mm/yy");
    EXPECT_EQ(peso.DisplayText(), "4.500,50");
    EXPECT_EQ(peso.displayText(q.viewValue(2, peso.Index())), "13.500,00");
    EXPECT_EQ(data.DisplayText(), "05/03/24");
    EXPECT_EQ(peso.displayText(core::Variant::Null()), "");
    // the format lasts while the query reopens on the same columns
    q.Close();
    q.Open();
    EXPECT_EQ(q.FieldByName("PESO").DisplayText(), "4.500,50");

    struct Case { const char* field; const char* typed; const char* stored; };
    const Case cases[] = {
        {"PESO", "1.234,5", "1234,5"},
        {"PESO", " 7 ", "7"},
        {"ID_LOTE", "12", "12"},
        {"DATA_ABATE", "07/03/2024", "07/03/2024"},
        {"NUMERO", " L-9 ", " L-9 "},
        {"PESO", "", ""},
        {"DATA_ABATE", "  ", ""},
    };
    q.Edit();
    for (const auto& c : cases) {
        q.FieldByName(c.field).SetText(c.typed);
        EXPECT_EQ(q.FieldByName(c.field).AsString(), c.stored) << c.field << " " << c.typed;
    }
    EXPECT_THROW(q.FieldByName("PESO").SetText("12a"), data::Error);
    EXPECT_THROW(q.FieldByName("DATA_ABATE").SetText("31/02/2024"), data::Error);
    q.Cancel();
}
