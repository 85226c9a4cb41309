#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/ui/db_choices.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/form.h"
#include "platform/ui/paused_controls.h"
#include "tests/platform/data/data_fixture.h"
#include "tests/platform/ui/bound_controls_fixture.h"
#include "support/qt_print.h"

#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// A detail form kept hidden over the lots while the lots move under it, and
// beside it a form that did not ask to pause its controls.
class PausedControlsTest : public uitest::BoundControlsFixture {
protected:
    void SetUp() override {
        datatest::openOn(conn, datatest::makeDatabase(dir, {"lots.sql"}));
        q.SetConnection(&conn);
        q.SQL = {"SELECT ID_LOTE, NUMERO, QTDE FROM LOTE ORDER BY ID_LOTE"};
        ds.SetDataSet(&q);
        q.Open();
        numero = bound(new ui::DBEdit("DBEdit1", &detail), "NUMERO");
        qtde = bound(new ui::DBSpinEdit("DBSpinEdit1", &detail), "QTDE");
        other = bound(new ui::DBEdit("DBEdit1", &plain), "NUMERO");
        ui::PauseControlsWhileHidden(detail);
        detail.OnShow = [this] { ui::CatchUpControls(detail); };
        QObject::connect(numero, &QLineEdit::textChanged, [this] { ++refreshes; });
    }

    ui::Form detail;
    ui::Form plain;
    ui::DBEdit* numero = nullptr;
    ui::DBSpinEdit* qtde = nullptr;
    ui::DBEdit* other = nullptr;
    int refreshes = 0;
};

TEST_F(PausedControlsTest, AHiddenFormsControlsWaitAndShowTheCurrentRowWhenItIsShown) {
    ASSERT_EQ(numero->text(), "L-001");
    q.Next();
    q.Next();
    q.Close();
    q.Open();
    q.Last();
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(numero->text(), "L-001");
    EXPECT_TRUE(numero->Link.Behind());

    detail.show();
    EXPECT_EQ(numero->text(), q.FieldByName("NUMERO").AsString());
    EXPECT_EQ(qtde->value(), q.FieldByName("QTDE").AsInteger());
    EXPECT_EQ(refreshes, 1);

    // shown, the controls follow each move at once
    q.First();
    EXPECT_EQ(numero->text(), "L-001");
    EXPECT_EQ(refreshes, 2);

    // hidden again, and shown on the row it was left on: nothing to catch up
    detail.hide();
    q.Next();
    q.Prior();
    detail.show();
    EXPECT_EQ(numero->text(), "L-001");
}

TEST_F(PausedControlsTest, AFormThatDidNotAskFollowsTheQueryWhileHidden) {
    ASSERT_FALSE(plain.isVisible());
    q.Next();
    EXPECT_EQ(other->text(), "L-002");
    EXPECT_FALSE(other->Link.Behind());
    q.Last();
    EXPECT_EQ(other->text(), q.FieldByName("NUMERO").AsString());
}

// A control of a dialog the form owns is that dialog's: the form does not pause it.
TEST_F(PausedControlsTest, ADialogOwnedByTheFormKeepsItsControlsFollowing) {
    ui::Form dialog(&detail);
    ui::DBEdit* inDialog = bound(new ui::DBEdit("DBEdit2", &dialog), "NUMERO");
    ui::PauseControlsWhileHidden(detail);
    q.Next();
    EXPECT_EQ(inDialog->text(), "L-002");
    EXPECT_EQ(numero->text(), "L-001");
}

}  // namespace
