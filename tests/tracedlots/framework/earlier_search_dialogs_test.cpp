/*
 * Tests the two lookup dialogs, F_PesquisaGlobal2 and F_PesquisaGlobal, through the fixture's
 * scripted modal hook. Each test sets dialogs.onModal, which runs while the form is shown and
 * drives it with keys and clicks. Once the hook has closed the form, the test checks what Open
 * returned. For F_PesquisaGlobal2 the three numbers passed to Open pick the result column, the
 * searched column and the operator. The searched column is shown in ComboBox1, and the operator in
 * ComboBox2, where 1 gives "Contendo". The second group checks TextoOrdenadoPorTitulo's text
 * rewrite directly, then the older dialog, whose SQL, ResultField and WordSearch the fixture
 * presets before each test.
 */
#include "platform/data/statement_log.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/menu.h"
#include "tests/tracedlots/framework/search_fixture.h"
#include "tracedlots/framework/C_PesquisaGlobal.h"
#include "tracedlots/framework/C_PesquisaGlobal2.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// The aliases Sigla and Descricao are what the dialog lists as field names and what it quotes in
// its WHERE clause, as the first test expects.
const QString kEstados = QStringLiteral("SELECT UF \"Sigla\", NOME \"Descricao\" FROM ZELTA_MAT.ESTADO");

// Collects a combo box's item texts in order, so a whole list is compared in one expectation.
QStringList items(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

}  // namespace

// ---------------------------------------------------------------------------
// TF_PesquisaGlobal2

using SearchDialog2 = SearchFixture;

// Enter in the word field searches but keeps the dialog open with mrNone and moves focus to the
// grid. The word goes to the :PESQUISA_VALOR bind, so its uppercase form "GOI" never shows in the
// logged text. The second Enter lands in the grid and confirms the row, so Open returns column 1
// of it.
TEST_F(SearchDialog2, OneHitStaysOpenOnItsRowAndEnterInTheGridConfirmsIt) {
    dialogs.onModal = [&](ui::Form& form) {
        auto* d = F_PesquisaGlobal2;
        EXPECT_EQ(d->ComboBox2->currentText(), "Contendo");  // position 1 here
        EXPECT_EQ(d->ComboBox1->currentText(), "Descricao");
        EXPECT_EQ(d->ActiveControl(), d->Word_Search);
        EXPECT_TRUE(d->B_Pesquisa->isEnabled());
        // Cleared so that lastSelect finds the statement this search issues, not the one from
        // opening the dialog.
        data::StatementLog::instance().clear();
        d->Word_Search->setText("goi");
        key(form, Qt::Key_Return);
        EXPECT_EQ(form.ModalResult(), ui::mrNone);
        EXPECT_EQ(d->Query.RecordCount(), 1);
        EXPECT_EQ(d->ActiveControl(), d->DBGrid1);
        const QString sql = lastSelect("SELECT * FROM (");
        EXPECT_TRUE(sql.contains("WHERE Upper(\"Descricao\") LIKE :PESQUISA_VALOR")) << sql.toStdString();
        EXPECT_FALSE(sql.contains("GOI"));
        key(form, Qt::Key_Return);
    };
    // After the hook closes the form, the dialog's query is expected to be closed again.
    EXPECT_EQ(F_PesquisaGlobal2->Open(kEstados, 1, 2, 1, pgWordSearch).toString(), "GO");
    EXPECT_FALSE(F_PesquisaGlobal2->Query.Active());
}

// Without aliases the field names are both the list entries and the grid captions, and the ROWID
// column is listed and visible like any other. Open(…, 3, 2, …) therefore returns NOME and
// searches UF.
TEST_F(SearchDialog2, TheRowidStaysInTheListAndTheGridAndAnEmptyWordStillSearches) {
    dialogs.onModal = [&](ui::Form& form) {
        auto* d = F_PesquisaGlobal2;
        EXPECT_EQ(items(d->ComboBox1), QStringList({"ROWID", "UF", "NOME"}));
        EXPECT_EQ(d->ComboBox1->currentText(), "UF");
        ASSERT_EQ(d->DBGrid1->ColumnCount(), 3);
        EXPECT_TRUE(d->DBGrid1->Columns(0).Visible());
        EXPECT_EQ(d->DBGrid1->Columns(2).Caption(), "NOME");  // titled by the field's name
        d->ComboBox1->setCurrentText("NOME");
        d->ComboBox2->setCurrentText("=");
        key(form, Qt::Key_F3);  // no word: "=" matches nothing
        EXPECT_EQ(d->Query.RecordCount(), 0);
        d->ComboBox2->setCurrentText("Contendo");
        key(form, Qt::Key_F3);  // every state with a name, and the dialog stays open
        EXPECT_EQ(d->Query.RecordCount(), 4);
        EXPECT_EQ(form.ModalResult(), ui::mrNone);
        d->Word_Search->setText("mato");
        key(form, Qt::Key_F3);
        // A title click on column 1 (UF) rebuilds the wrapped statement. The NOME condition stays,
        // and the ORDER BY marker and clause are appended at the end, so the two matches come back
        // as MS before MT.
        d->DBGrid1->OnTitleClick(d->DBGrid1->Columns(1));
        const QString sql = lastSelect("SELECT * FROM (");
        EXPECT_TRUE(sql.contains("WHERE Upper(\"NOME\") LIKE :PESQUISA_VALOR")) << sql.toStdString();
        EXPECT_TRUE(sql.endsWith("/* Clausula ORDER BY */\nORDER BY \"UF\"\n")) << sql.toStdString();
        EXPECT_EQ(column(*d->DBGrid1, 1), QStringList({"MS", "MT"}));
        // The double click confirms the current row, which is MS, so Open returns its column 3,
        // "MATO GROSSO DO SUL".
        d->DBGrid1->OnDblClick();
    };
    EXPECT_EQ(F_PesquisaGlobal2->Open("SELECT ROWID, UF, NOME FROM ZELTA_MAT.ESTADO", 3, 2, 1, pgWordSearch).toString(),
              "MATO GROSSO DO SUL");
}

// pgSingle hides the search panel and button, disables the Pesquisar menu entry and keeps focus
// off the word field. F3 still lists all five rows, and the double click on the last row returns
// its Sigla.
TEST_F(SearchDialog2, SingleStyleShowsTheRowsOnly) {
    dialogs.onModal = [&](ui::Form& form) {
        auto* d = F_PesquisaGlobal2;
        EXPECT_FALSE(ui::IsVisible(d->Panel1));
        EXPECT_FALSE(ui::IsVisible(d->B_Pesquisa));
        EXPECT_FALSE(d->Pesquisar1->Enabled());
        EXPECT_NE(d->ActiveControl(), d->Word_Search);
        key(form, Qt::Key_F3);
        EXPECT_EQ(d->Query.RecordCount(), 5);
        d->Query.Last();
        d->DBGrid1->OnDblClick();
    };
    EXPECT_EQ(F_PesquisaGlobal2->Open(kEstados, 1, 1, 1, pgSingle).toString(), "XX");
}

// Escape and a plain Close both make Open return a null value. A statement the database rejects
// throws out of Open before any form is shown, so modalForms keeps its size.
TEST_F(SearchDialog2, CancelTheCloseBoxAndARejectedStatementGiveNothing) {
    dialogs.onModal = [&](ui::Form& form) { key(form, Qt::Key_Escape); };
    EXPECT_TRUE(F_PesquisaGlobal2->Open(kEstados, 1, 2, 1, pgWordSearch).isNull());
    dialogs.onModal = [&](ui::Form& form) { form.Close(); };
    EXPECT_TRUE(F_PesquisaGlobal2->Open(kEstados, 1, 2, 1, pgWordSearch).isNull());
    const auto shown = dialogs.modalForms.size();
    EXPECT_ANY_THROW(F_PesquisaGlobal2->Open("SELECT NADA FROM ZELTA_MAT.ESTADO", 1, 1, 1, pgWordSearch));
    EXPECT_EQ(dialogs.modalForms.size(), shown);
}

// ---------------------------------------------------------------------------
// TF_PesquisaGlobal

TEST(OrdenaPorTitulo, RewritesTheStatementAroundItsConditionAndTurnsTheOrderAround) {
    // These are the exact suffixes expected after the rewrite, each ending in its direction
    // marker. A statement that ends in one of them comes back with the other.
    const QString asc = " order by \"NOME\" ASC /* ORDER ASC */";
    const QString desc = " order by \"NOME\" DESC /* ORDER DESC */";
    struct Case {
        const char* name;
        QString text;
        QString field;
        QString expected;
    };
    // Traced from "the condition kept": WHERE becomes a lowercase "where" with a blank before it,
    // the condition loses its line break, and the ASC suffix follows. An ORDER BY without a marker
    // on another field is replaced. One on the clicked field itself is dropped without a new one,
    // and an empty WHERE is removed.
    const Case cases[] = {
        {"no condition, no order", "SELECT UF, NOME FROM E\n", "NOME", "SELECT UF, NOME FROM E\n" + asc},
        // the head keeps the blank before the order it loses
        {"the second click", "SELECT UF, NOME FROM E\n" + asc + "\n", "NOME", "SELECT UF, NOME FROM E\n " + desc},
        {"the third click", "SELECT UF, NOME FROM E\n" + desc + "\n", "NOME", "SELECT UF, NOME FROM E\n " + asc},
        {"the condition kept", "SELECT UF, NOME FROM E\nWHERE NOME LIKE :WordSearch\n", "NOME",
         "SELECT UF, NOME FROM E\n where NOME LIKE :WordSearch" + asc},
        {"the condition kept, the order replaced", "SELECT UF, NOME FROM E\n where NOME LIKE :W" + asc + "\n", "UF",
         "SELECT UF, NOME FROM E\n  where NOME LIKE :W order by \"UF\" ASC /* ORDER ASC */"},
        {"the caller's order replaced", "select uf, nome from e\norder by uf\n", "NOME",
         "select uf, nome from e\n" + asc},
        {"the caller's order on the field dropped", "SELECT UF, NOME FROM E\nORDER BY \"NOME\"\n", "NOME",
         "SELECT UF, NOME FROM E\n"},
        {"an empty condition dropped", "SELECT UF, NOME FROM E WHERE  \n", "NOME", "SELECT UF, NOME FROM E " + asc},
        {"a quote in the name doubled", "SELECT 1 \"A\"\"B\" FROM DUAL\n", "A\"B",
         "SELECT 1 \"A\"\"B\" FROM DUAL\n order by \"A\"\"B\" ASC /* ORDER ASC */"},
    };
    // The case name is streamed so that a failure says which rewrite broke.
    for (const Case& c : cases)
        EXPECT_EQ(TextoOrdenadoPorTitulo(c.text, c.field).toStdString(), c.expected.toStdString()) << c.name;
}

// The fixture presets a two-line statement whose condition reads the :WordSearch parameter, with
// the result taken from column 1 and the word search turned on.
struct SearchDialogGlobal : SearchFixture {
    SearchDialogGlobal() {
        auto* d = F_PesquisaGlobal;
        d->Query.SQL = {"SELECT UF, NOME FROM ZELTA_MAT.ESTADO", "WHERE NOME LIKE :WordSearch"};
        d->ResultField = 1;
        d->WordSearch = true;
    }
    // Clicks the title of the given grid column through the grid's own handler, without a mouse
    // event.
    static void titleClick(int column) {
        F_PesquisaGlobal->DBGrid1->OnTitleClick(F_PesquisaGlobal->DBGrid1->Columns(column));
    }
};

// On the first show, the word is trimmed, uppercased and given a trailing % for "Iniciado", so "
// mato " binds as "MATO%", and the SQL text never holds the word. Two title clicks on NOME sort
// ascending and then descending, leaving RecNo at 1. Enter in the grid then confirms MS.
TEST_F(SearchDialogGlobal, TheFirstShowListsEveryNameAndTheWordNarrowsThemAsAParameter) {
    dialogs.onModal = [&](ui::Form& form) {
        auto* d = F_PesquisaGlobal;
        EXPECT_TRUE(ui::IsVisible(d->Panel1));
        EXPECT_TRUE(d->Pesquisar1->Enabled());
        EXPECT_EQ(d->ActiveControl(), d->Word_Search);
        EXPECT_EQ(column(*d->DBGrid1, 0), QStringList({"GO", "MT", "MS", "OA"}));  // not the state without a name
        d->RadioIniciado->setChecked(true);
        d->Word_Search->setText(" mato ");
        data::StatementLog::instance().clear();
        key(form, Qt::Key_Return);
        EXPECT_EQ(d->ActiveControl(), d->DBGrid1);
        EXPECT_EQ(d->Query.ParamByName("WordSearch").AsString(), "MATO%");
        EXPECT_FALSE(lastSelect("SELECT UF").contains("MATO"));
        titleClick(1);
        EXPECT_EQ(column(*d->DBGrid1, 1), QStringList({"MATO GROSSO", "MATO GROSSO DO SUL"}));
        titleClick(1);
        EXPECT_EQ(column(*d->DBGrid1, 1), QStringList({"MATO GROSSO DO SUL", "MATO GROSSO"}));
        EXPECT_EQ(d->Query.RecNo(), 1);
        key(form, Qt::Key_Return);  // in the grid: OK
    };
    EXPECT_EQ(F_PesquisaGlobal->Open().toString(), "MS");
    // GetResults reads another 1-based column of the confirmed row.
    EXPECT_EQ(F_PesquisaGlobal->GetResults(2).toString(), "MATO GROSSO DO SUL");
    EXPECT_FALSE(F_PesquisaGlobal->Query.Active());
    // The query is closed, but its SQL keeps the DESC order the last click wrote.
    EXPECT_TRUE(F_PesquisaGlobal->Query.SQL.Text().contains("order by \"NOME\" DESC /* ORDER DESC */"));

    // the next use starts from the statement as the clicks left it, with an empty word
    dialogs.onModal = [&](ui::Form& form) {
        EXPECT_TRUE(F_PesquisaGlobal->Word_Search->text().isEmpty());
        // With the DESC order by NOME still in place, the next show lists OA, MS, MT, GO.
        EXPECT_EQ(column(*F_PesquisaGlobal->DBGrid1, 0), QStringList({"OA", "MS", "MT", "GO"}));
        key(form, Qt::Key_Escape);
    };
    EXPECT_TRUE(F_PesquisaGlobal->Open().isNull());
    // GetResults(3) throws because the statement has only two columns.
    EXPECT_EQ(F_PesquisaGlobal->GetResults(1).toString(), "MS");  // a cancel keeps the last confirmed row
    EXPECT_ANY_THROW(F_PesquisaGlobal->GetResults(3));
}

TEST_F(SearchDialogGlobal, AClickThatBreaksTheStatementSaysSoAndPutsItBack) {
    // the first "order by" is in a literal: the rewrite leaves it open, and drops the parameter
    const QString sql = "SELECT UF, NOME FROM ZELTA_MAT.ESTADO\nWHERE NOME <> 'order by'\nAND NOME LIKE :WordSearch\n";
    F_PesquisaGlobal->Query.SQL.SetText(sql);
    dialogs.onModal = [&](ui::Form& form) {
        auto* d = F_PesquisaGlobal;
        d->Word_Search->setText("grosso");
        key(form, Qt::Key_Return);
        // The click on column 0 yields a statement that fails. The dialog shows one error message,
        // puts the exact SQL text back, and the grid keeps the two rows the bound word "grosso"
        // selected.
        titleClick(0);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, "Erro no filtro!");
        EXPECT_EQ(dialogs.messages[0].icon, ui::MsgIcon::Error);
        EXPECT_EQ(d->Query.SQL.Text(), sql);
        EXPECT_EQ(column(*d->DBGrid1, 0), QStringList({"MT", "MS"}));  // the word still bound
        EXPECT_EQ(form.ModalResult(), ui::mrNone);
        key(form, Qt::Key_Escape);
    };
    EXPECT_TRUE(F_PesquisaGlobal->Open().isNull());
    // The error is expected only as the dialog's message; nothing reaches the fixture's error
    // list.
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// With WordSearch off, the panel is hidden, the menu entry is disabled, and the statement runs
// with its own ORDER BY, listing all five rows. GetResults returns null before any row is
// confirmed. ResultField 2 makes Open return NOME for the located row.
TEST_F(SearchDialogGlobal, WithoutTheWordTheStatementRunsAsWrittenAndARejectedOneIsNotShown) {
    auto* d = F_PesquisaGlobal;
    d->WordSearch = false;
    d->ResultField = 2;
    d->Query.SQL = {"SELECT UF, NOME FROM ZELTA_MAT.ESTADO ORDER BY UF"};
    EXPECT_TRUE(d->GetResults(1).isNull());  // nothing confirmed yet
    dialogs.onModal = [&](ui::Form&) {
        EXPECT_FALSE(ui::IsVisible(d->Panel1));
        EXPECT_FALSE(d->Pesquisar1->Enabled());
        EXPECT_EQ(d->Query.RecordCount(), 5);
        d->Query.Locate("UF", core::Variant(QStringLiteral("OA")));
        d->DBGrid1->OnDblClick();
    };
    EXPECT_EQ(d->Open().toString(), "OLHO D'AGUA");

    d->Query.SQL = {"SELECT NADA FROM ZELTA_MAT.ESTADO"};
    const auto shown = dialogs.modalForms.size();
    // As with the other dialog, a rejected statement throws from Open without showing the form.
    EXPECT_ANY_THROW(d->Open());
    EXPECT_EQ(dialogs.modalForms.size(), shown);
}
