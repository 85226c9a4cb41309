/*
 * Tests data-aware controls on a detail form over the lots query: edits, a check box, radio
 * groups, a lookup combo, date edits and a navigator. The fixture opens the lots database, sends
 * every exception a control raises into errors, and counts the query's scrolls. Each test binds
 * its controls to the query's data source through bound(), shows the form, then drives focus, keys
 * and clicks while checking both the widget and the query's field values and state. TearDown puts
 * back the exception handler SetUp replaced.
 */
#include "platform/core/format.h"
#include "platform/data/connection.h"
#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/ui/button.h"
#include "platform/ui/db_choices.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/db_navigator.h"
#include "platform/ui/form.h"
#include "platform/ui/guard.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/platform/data/data_fixture.h"
#include "tests/platform/ui/bound_controls_fixture.h"
#include "support/qt_print.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A detail form over the lots: field controls, and a plain edit to leave them for.
class ControlsTest : public uitest::BoundControlsFixture {
protected:
    void SetUp() override {
        datatest::openOn(conn, datatest::makeDatabase(dir, {"lots.sql"}));
        // The previous handler is kept in failures for TearDown; a control's refused input becomes
        // one entry in errors instead of escaping the test.
        failures = ui::SetExceptionHandler([this](const std::exception& e) { errors << e.what(); });
        q.Name = "Q_Lote";
        q.SetConnection(&conn);
        q.SQL = {"SELECT ID_LOTE, NUMERO, QTDE, PESO, DATA_ABATE, OBS FROM LOTE ORDER BY ID_LOTE"};
        q.AfterScroll = [this](data::Query&) { ++scrolls; };
        ds.SetDataSet(&q);
        q.Open();
        // other has no binding: moving the focus to it is how the tests make a bound control exit.
        other = new QLineEdit(&form);
        other->setObjectName("other");
        form.resize(400, 300);
    }
    void TearDown() override { ui::SetExceptionHandler(failures); }

    ui::Form form;
    QLineEdit* other = nullptr;
    int scrolls = 0;
    QStringList errors;
    ui::ExceptionHandler failures;
};

}  // namespace

TEST_F(ControlsTest, TypingIntoAnEditWritesTheFieldOnExit) {
    auto* numero = bound(new ui::DBEdit("edtNumero", &form), "NUMERO");
    auto* peso = bound(new ui::DBEdit("edtPeso", &form), "PESO");
    form.show();
    EXPECT_EQ(peso->text(), "4500,5");
    // Applying the format after the open still changes the shown text, from 4500,5 to 4.500,50,
    // without any row move.
    q.FieldByName("PESO").SetDisplayFormat("##,###,##0.00");  // as a screen does after the open
    EXPECT_EQ(numero->text(), "L-001");
    EXPECT_EQ(peso->text(), "4.500,50");

    form.SetFocus(numero);
    numero->selectAll();
    QTest::keyClicks(numero, "L-101");
    // the first key puts the row in edit; the field takes the text when the edit is left
    EXPECT_EQ(q.State(), data::DataSetState::Edit);
    EXPECT_EQ(q.FieldByName("NUMERO").AsString(), "L-001");
    // Tab moves the focus to peso, and leaving numero is what writes L-101 into the field.
    QTest::keyClick(numero, Qt::Key_Tab);
    EXPECT_EQ(form.ActiveControl(), peso);
    EXPECT_EQ(q.FieldByName("NUMERO").AsString(), "L-101");

    // a number in the workstation's format; a post takes what the edit still holds
    peso->selectAll();
    QTest::keyClicks(peso, "1.234,5");
    // Post runs while peso still has the focus, yet the field gets 1234.5: "." is read as
    // thousands and "," as decimal, and the edit redisplays it formatted as 1.234,50.
    q.Post();
    EXPECT_DOUBLE_EQ(q.FieldByName("PESO").AsFloat(), 1234.5);
    EXPECT_EQ(peso->text(), "1.234,50");

    // the row moves: the edits show the new row
    q.Next();
    EXPECT_EQ(numero->text(), "L-002");
    EXPECT_EQ(peso->text(), "9.000,25");
    // The length of 20 is never set by the test, so it comes from the binding to NUMERO.
    EXPECT_EQ(numero->maxLength(), 20);
}

TEST_F(ControlsTest, AnEditThatDoesNotConvertKeepsTheFocus) {
    auto* qtde = bound(new ui::DBEdit("edtQtde", &form), "QTDE");
    form.show();
    form.SetFocus(qtde);
    qtde->selectAll();
    // "dez" is no integer: leaving is refused, the focus stays on qtde, one error naming QTDE is
    // reported and the field keeps 10; "12" then converts and the focus leaves.
    QTest::keyClicks(qtde, "dez");
    form.SetFocus(other);
    EXPECT_EQ(form.ActiveControl(), qtde);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("QTDE")) << errors[0].toStdString();
    EXPECT_EQ(q.FieldByName("QTDE").AsInteger(), 10);
    qtde->selectAll();
    QTest::keyClicks(qtde, "12");
    form.SetFocus(other);
    EXPECT_EQ(form.ActiveControl(), other);
    EXPECT_EQ(q.FieldByName("QTDE").AsInteger(), 12);
}

TEST_F(ControlsTest, ChoicesWriteTheirStoredValues) {
    auto* obs = bound(new ui::DBCheckBox("chkObs", "Obs", &form), "OBS");
    // The check box stores "S" and "N" rather than a boolean; the first row's OBS is neither "S",
    // so it starts unticked.
    obs->ValueChecked = "S";
    obs->ValueUnchecked = "N";
    int clicks = 0;
    obs->OnClick = [&] { ++clicks; };
    auto* numero = new ui::DBRadioGroup("rgNumero", "Lote", &form);
    numero->SetItems({"Primeiro", "Segundo"}, {"L-001", "L-002"});
    bound(numero, "NUMERO");
    form.show();

    EXPECT_FALSE(obs->isChecked());
    EXPECT_EQ(numero->ItemIndex(), 0);
    QTest::mouseClick(obs, Qt::LeftButton);
    EXPECT_EQ(q.FieldByName("OBS").AsString(), "S");
    EXPECT_EQ(clicks, 1);
    // Buttons are named after the group plus their index, so rgNumero1 is the second button; its
    // stored value L-002 is written.
    numero->findChild<QRadioButton*>("rgNumero1")->click();
    EXPECT_EQ(q.FieldByName("NUMERO").AsString(), "L-002");
    q.Post();

    q.Next();
    EXPECT_EQ(clicks, 1);  // the move shows the row, it is no click
    EXPECT_FALSE(obs->isChecked());
    // The second row's NUMERO is L-002, which maps to item 1.
    EXPECT_EQ(numero->ItemIndex(), 1);
    q.Next();
    EXPECT_EQ(numero->ItemIndex(), -1);  // L-003 is no item
}

TEST_F(ControlsTest, ALookupShowsTheListAndWritesTheKey) {
    data::Query lista(conn);
    lista.SQL = {"SELECT ID_LOTE, NUMERO || ' (' || QTDE || ')' DESCRICAO FROM LOTE ORDER BY ID_LOTE"};
    int listScrolls = 0;
    lista.AfterScroll = [&](data::Query&) { ++listScrolls; };
    data::DataSource dsLista(&lista);
    lista.Open();
    // The list is moved to its last row and the counter zeroed, so the checks below can tell
    // whether filling the combo moved the list.
    lista.Last();
    listScrolls = 0;

    auto* combo = new ui::DBLookupComboBox("DBLookupComboBox1", &form);
    int clicks = 0;
    combo->OnClick = [&] { ++clicks; };
    combo->SetListSource(&dsLista, "ID_LOTE", "DESCRICAO");
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(1), "L-002 (20)");
    EXPECT_EQ(listScrolls, 0);  // filled without moving the list
    EXPECT_EQ(lista.RecNo(), 3);

    // a key from code: the list's query goes to it, no click
    combo->SetKeyValue(core::Variant(2));
    EXPECT_EQ(combo->currentText(), "L-002 (20)");
    EXPECT_EQ(lista.RecNo(), 2);
    // A key with no matching row clears the selection and leaves the list where it stood, at row
    // 2.
    combo->SetKeyValue(core::Variant(99));
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(lista.RecNo(), 2);
    EXPECT_EQ(clicks, 0);

    // bound to a field: it shows the row's key, and the user's choice writes one
    data::Query escolha(conn);
    // LOTE_REF is QTDE / 10, so the rows hold 1, 2 and 3, each an ID_LOTE of the list; the first
    // row thus shows L-001 (10).
    escolha.SQL = {"SELECT ID_LOTE, QTDE / 10 LOTE_REF FROM LOTE ORDER BY ID_LOTE"};
    data::DataSource dsEscolha(&escolha);
    escolha.Open();
    combo->SetDataSource(&dsEscolha);
    combo->SetDataField("LOTE_REF");
    EXPECT_EQ(combo->currentText(), "L-001 (10)");
    // Emitting activated(2) acts as the user's choice of the third item: one click, escolha in
    // edit, key 3 written and the list moved to row 3.
    emit combo->activated(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(escolha.State(), data::DataSetState::Edit);
    EXPECT_EQ(escolha.FieldByName("LOTE_REF").AsInteger(), 3);
    EXPECT_EQ(lista.RecNo(), 3);
    // A row move shows that row's key, 2, as L-002 (20) without counting a click.
    escolha.Next();
    EXPECT_EQ(combo->currentText(), "L-002 (20)");
    EXPECT_EQ(clicks, 1);
}

// The list's close comes after the choice it carries, and only from a list
// that was open; Escape closes it too.
TEST_F(ControlsTest, ALookupReportsTheCloseOfItsListAfterTheChoice) {
    data::Query lista(conn);
    lista.SQL = {"SELECT ID_LOTE, NUMERO FROM LOTE ORDER BY ID_LOTE"};
    data::DataSource dsLista(&lista);
    lista.Open();
    // The combo is bound to QTDE with ID_LOTE as list key, so choosing index 1 writes key 2 into
    // QTDE.
    auto* combo = bound(new ui::DBLookupComboBox("DBLookupComboBox1", &form), "QTDE");
    combo->SetListSource(&dsLista, "ID_LOTE", "NUMERO");
    QList<long long> seen;  // the field's value at each close
    // Recording QTDE at each close shows whether the choice was written before the close was
    // reported.
    combo->OnCloseUp = [&] { seen << q.FieldByName("QTDE").AsInteger(); };
    form.show();

    combo->showPopup();
    combo->view()->setCurrentIndex(combo->model()->index(1, 0));
    // Return in the open list picks row 1; the close arrives later through the event loop, which
    // qWaitFor spins for up to ten seconds.
    QTest::keyClick(combo->view(), Qt::Key_Return);
    EXPECT_TRUE(seen.isEmpty()) << "reported once the event is over";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 10000));
    EXPECT_EQ(seen, QList<long long>{2});

    combo->showPopup();
    // Escape closes without a new choice, so the second close still reads 2.
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 10000));
    EXPECT_EQ(seen, (QList<long long>{2, 2}));

    combo->hidePopup();  // no list open: nothing closes
    // Disabling the combo is one more path that could close a list; with none open, seen must
    // still hold two entries.
    ui::SetEnabled(combo, false);
    QCoreApplication::processEvents();  // what a close would have queued runs here
    EXPECT_EQ(seen.size(), 2);
}

TEST_F(ControlsTest, ARadioGroupIsOneTabStop) {
    auto* numero = bound(new ui::DBEdit("edtNumero", &form), "NUMERO");
    auto* grupo = new ui::DBRadioGroup("rgSexo", "Sexo", &form);
    grupo->SetItems({"Macho", "Fêmea", "Outro"}, {"M", "F", "O"});
    // With two columns, buttons 0 and 1 share a row and button 2 goes below.
    grupo->SetColumns(2);
    bound(grupo, "OBS");
    auto* depois = new QLineEdit(&form);
    form.show();
    auto* b0 = grupo->findChild<QRadioButton*>("rgSexo0");
    auto* b1 = grupo->findChild<QRadioButton*>("rgSexo1");
    auto* b2 = grupo->findChild<QRadioButton*>("rgSexo2");
    EXPECT_EQ(b1->y(), b0->y()) << "two columns";
    EXPECT_GT(b2->y(), b0->y());

    struct Case { const char* nome; QRadioButton* escolha; QRadioButton* parada; };
    // Each case names the button clicked first, if any, and the group's single expected tab stop:
    // SelectNext from numero lands on it, and the next SelectNext skips the group's other buttons
    // to depois.
    for (const Case& c : {Case{"none chosen: the first", nullptr, b0}, Case{"the chosen one", b1, b1}}) {
        SCOPED_TRACE(c.nome);
        if (c.escolha) c.escolha->click();
        EXPECT_EQ(grupo->TabStop(), c.parada);
        form.SetFocus(numero);
        form.SelectNext(numero);
        EXPECT_EQ(form.ActiveControl(), c.parada);
        form.SelectNext(c.parada);
        EXPECT_EQ(form.ActiveControl(), depois);
    }
    q.Next();  // a row whose value is no item: the first button again
    EXPECT_EQ(grupo->TabStop(), b0);
}

TEST_F(ControlsTest, DatesMayBeEmpty) {
    auto* data = bound(new ui::DBDateEdit("edtData", &form), "DATA_ABATE");
    form.show();
    // The date shows as dd/mm/yyyy.
    EXPECT_EQ(data->text(), "05/03/2024");
    form.SetFocus(data);
    data->selectAll();
    // Delete over the whole selection empties the edit, and leaving then writes a null, not a
    // date.
    QTest::keyClick(data, Qt::Key_Delete);
    EXPECT_TRUE(data->IsEmpty());
    form.SetFocus(other);
    EXPECT_TRUE(q.FieldByName("DATA_ABATE").IsNull());

    form.SetFocus(data);
    // The caret goes to the mask's start; 0703 fills day and month only, so leaving is refused
    // with one error.
    data->setCursorPosition(0);
    QTest::keyClicks(data, "0703");
    form.SetFocus(other);  // half a date: refused
    EXPECT_EQ(form.ActiveControl(), data);
    EXPECT_EQ(errors.size(), 1);
    // The caret is still in the edit, so the year completes 07/03/2024 and leaving then succeeds.
    QTest::keyClicks(data, "2024");
    form.SetFocus(other);
    EXPECT_EQ(q.FieldByName("DATA_ABATE").AsDateTime(), core::encodeDate(2024, 3, 7));

    // the plain date edit: OnChange for the user only
    ui::DateEdit plain("edtDataAbateLote", &form);
    int changes = 0;
    plain.OnChange = [&] { ++changes; };
    plain.SetDate(core::encodeDate(2024, 1, 31));
    EXPECT_EQ(plain.text(), "31/01/2024");
    plain.SetDate(std::nullopt);
    EXPECT_FALSE(plain.Date());
    EXPECT_EQ(changes, 0);
}

// Typing a whole date fills the mask however the edit took the focus, empty or
// filled: nothing may leave the caret past the mask, where typing enters nothing.
TEST_F(ControlsTest, TypingFillsADateHoweverTheEditTookTheFocus) {
    auto* plain = new ui::DateEdit("edtDataAbateLote", &form);
    auto* data = bound(new ui::DBDateEdit("edtData", &form), "DATA_ABATE");
    // This tab order places plain between other and data; the Edit entries below name each edit's
    // neighbours before and after.
    QWidget::setTabOrder(other, plain);
    QWidget::setTabOrder(plain, data);
    form.show();
    // Keyboard focus and Tab only reach an active window, so the form is activated and awaited
    // before any way is tried.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    // each way lands on `edit` from the control before it in tab order, or after it
    struct Way {
        const char* name;
        std::function<void(ui::DateEdit* edit, QWidget* before, QWidget* after)> take;
    };
    const Way ways[] = {
        {"program", [&](ui::DateEdit* e, QWidget*, QWidget*) { form.SetFocus(e); }},
        {"Tab",
         [&](ui::DateEdit*, QWidget* before, QWidget*) {
             form.SetFocus(before);
             QTest::keyClick(before, Qt::Key_Tab);
         }},
        {"Shift+Tab",
         [&](ui::DateEdit*, QWidget*, QWidget* after) {
             form.SetFocus(after);
             QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
         }},
        {"click past the text",
         [&](ui::DateEdit* e, QWidget*, QWidget*) {
             // A click near the right edge lands past the shown text.
             QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(e->width() - 3, e->height() / 2));
         }},
    };
    struct Edit {
        ui::DateEdit* edit;
        QWidget* before;
        QWidget* after;
    };
    for (const Edit& e : {Edit{plain, other, data}, Edit{data, plain, other}}) {
        for (const Way& way : ways) {
            for (const std::optional<core::TDateTime> shown :
                 {std::optional<core::TDateTime>(), std::optional(core::encodeDate(2024, 3, 5))}) {
                SCOPED_TRACE(e.edit->objectName().toStdString() + ", " + way.name + (shown ? ", filled" : ", empty"));
                // The focus starts on other each time, so every way enters the edit from outside.
                form.SetFocus(other);
                e.edit->SetDate(shown);
                way.take(e.edit, e.before, e.after);
                ASSERT_EQ(form.ActiveControl(), e.edit);
                // Eight digits typed without separators; the mask supplies the slashes, whatever
                // the caret's place after focusing.
                QTest::keyClicks(e.edit, "16062024");
                EXPECT_EQ(e.edit->text(), "16/06/2024");
                EXPECT_EQ(e.edit->Date().value_or(0), core::encodeDate(2024, 6, 16));
            }
        }
    }
    // Leaving data writes the last date typed into it, 16/06/2024.
    form.SetFocus(other);
    EXPECT_EQ(q.FieldByName("DATA_ABATE").AsDateTime(), core::encodeDate(2024, 6, 16));

    // the program shows another date while the edit has the focus (a reading saved the row)
    form.SetFocus(plain);
    QTest::keyClicks(plain, "0101");
    // The date is cleared while 01/01 is half typed; the next eight digits must still start at the
    // mask's beginning.
    plain->SetDate(std::nullopt);
    QTest::keyClicks(plain, "17062024");
    EXPECT_EQ(plain->text(), "17/06/2024");

    // a second click places the caret where it lands, for a correction of one digit
    QTest::mouseClick(plain, Qt::LeftButton, {}, QPoint(2, plain->height() / 2));
    // The click at x=2 puts the caret before the first day digit, so "2" overwrites the 1 and 17
    // becomes 27.
    QTest::keyClicks(plain, "2");
    EXPECT_EQ(plain->text(), "27/06/2024");
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(ControlsTest, TheNavigatorFollowsTheState) {
    // dialogs collects any message the navigator would show; the final check expects none.
    ui::ScriptedDialogs dialogs;
    auto* nav = new ui::DBNavigator("DBNavigator1", &form);
    nav->SetDataSource(&ds);
    // Only Insert and Delete are shown, yet hidden buttons still follow the state: Next is enabled
    // while hidden.
    nav->SetVisibleButtons({ui::NavigateButton::Insert, ui::NavigateButton::Delete});
    // With no confirmation asked, Delete removes the row at once.
    nav->ConfirmDelete = false;
    EXPECT_FALSE(nav->Button(ui::NavigateButton::Prior)->isEnabled());
    EXPECT_TRUE(nav->Button(ui::NavigateButton::Next)->isEnabled());
    EXPECT_TRUE(nav->Button(ui::NavigateButton::Next)->isHidden());
    EXPECT_FALSE(nav->Button(ui::NavigateButton::Insert)->isHidden());

    // Insert enables Post and disables Edit and moves such as Next.
    nav->BtnClick(ui::NavigateButton::Insert);
    EXPECT_EQ(q.State(), data::DataSetState::Insert);
    EXPECT_TRUE(nav->Button(ui::NavigateButton::Post)->isEnabled());
    EXPECT_FALSE(nav->Button(ui::NavigateButton::Edit)->isEnabled());
    EXPECT_FALSE(nav->Button(ui::NavigateButton::Next)->isEnabled());
    nav->BtnClick(ui::NavigateButton::Cancel);
    // Cancel returns to browse, and Last goes to row 3, where Next is disabled; Delete then takes
    // the count from 3 to 2.
    nav->BtnClick(ui::NavigateButton::Last);
    EXPECT_EQ(q.RecNo(), 3);
    EXPECT_FALSE(nav->Button(ui::NavigateButton::Next)->isEnabled());
    nav->BtnClick(ui::NavigateButton::Delete);
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_TRUE(dialogs.messages.empty());
}
