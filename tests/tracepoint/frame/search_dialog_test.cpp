/*
 * Drives the modal search dialog F_PesquisaGlobal7 through Open and scripts each modal session
 * with dialogs.onModal, so keys, typed words and grid clicks happen while the dialog is up; each
 * test then checks the value Open returns. The tests read the SQL the dialog ran back from the
 * statement log. That shows the searched word is bound as :PESQUISA_VALOR and not pasted into the
 * text, and that a title click swaps the ORDER BY clause. The cases cover one hit, several hits,
 * cancel, a ROWID column, an empty word, the single style and a statement the database rejects.
 */
#include "platform/data/statement_log.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/menu.h"
#include "platform/ui/scripted_dialogs.h"
#include "support/library_fixture.h"
#include "tracepoint/frame/C_PesquisaGlobal7.h"
#include "tracepoint/frame/U_Biblioteca.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The column aliases are what the dialog shows in its combo and grid captions and what it quotes
// in its SQL, so the assertions name "Descricao" and "Sigla" rather than NOME and UF.
const QString kEstados = QStringLiteral("SELECT UF \"Sigla\", NOME \"Descricao\" FROM ZELTA_MAT.ESTADO");

class SearchDialog7Test : public ::testing::Test {
protected:
    // Connects per test, so every test starts from the rows of the states fixture that lib was
    // built with.
    void SetUp() override { lib.connect(); }

    // Sends the key to whichever control holds focus, and to the dialog itself when none does, so
    // Return, Escape and F3 reach the same handler a keystroke would.
    void key(Qt::Key k) {
        QWidget* target = F_PesquisaGlobal7->ActiveControl();
        QTest::keyClick(target ? target : static_cast<QWidget*>(F_PesquisaGlobal7), k);
    }
    // Return in Word_Search is what starts the search, so typing a word is setting the text and
    // pressing Return.
    void type(const QString& word) {
        F_PesquisaGlobal7->Word_Search->setText(word);
        key(Qt::Key_Return);
    }
    // The last statement that read rows, and whether the word stayed out of its text.
    static QString lastSelect() {
        const auto texts = data::StatementLog::instance().texts();
        // Walks the log backwards so the newest wrapped SELECT wins; with none logged it returns
        // an empty string, and the contains checks then fail with that empty text printed.
        for (auto it = texts.rbegin(); it != texts.rend(); ++it)
            if (it->startsWith("SELECT * FROM (")) return *it;
        return {};
    }

    testsupport::LibraryFixture lib{{"tests/tracepoint/frame/fixtures/search_states.sql"}};
    // onModal runs inside each modal loop that Open starts, and modalForms records those loops; an
    // empty list proves no dialog was shown.
    ui::ScriptedDialogs dialogs;
};

}  // namespace

TEST_F(SearchDialog7Test, OneHitClosesTheDialogWithItsValueAndTheWordIsBound) {
    dialogs.onModal = [&](ui::Form&) {
        auto* d = F_PesquisaGlobal7;
        EXPECT_EQ(d->ComboBox1->currentText(), "Descricao");
        EXPECT_EQ(d->ComboBox2->currentText(), "Contendo");
        EXPECT_EQ(d->ActiveControl(), d->Word_Search);
        EXPECT_EQ(ui::Tag(d), 1);
        // Clearing the log here means lastSelect afterwards can only see statements issued by this
        // one search.
        data::StatementLog::instance().clear();
        type("goi");
    };
    // "goi" matches a single state, so the dialog closes by itself and Open yields that row's
    // Sigla.
    EXPECT_EQ(F_PesquisaGlobal7->Open(kEstados, 1, 2, 3, pgWordSearch).toString(), "GO");
    const QString sql = lastSelect();
    EXPECT_TRUE(sql.contains("WHERE Upper(\"Descricao\") LIKE :PESQUISA_VALOR")) << sql.toStdString();
    // The word reaches the database upper-cased; its absence from the statement text shows it
    // travelled as a bound value.
    EXPECT_FALSE(sql.contains("GOI"));
    // The result set is closed again once Open has returned.
    EXPECT_FALSE(F_PesquisaGlobal7->cdsMain.Active());
}

TEST_F(SearchDialog7Test, SeveralHitsStayOpenOnTheFirstWithTheFocusInTheWord) {
    dialogs.onModal = [&](ui::Form& form) {
        auto* d = F_PesquisaGlobal7;
        // "mato" matches two states, so the dialog stays open (mrNone) with the first match
        // current and the focus back in the word.
        type("mato");
        EXPECT_EQ(form.ModalResult(), ui::mrNone);
        EXPECT_EQ(d->cdsMain.RecordCount(), 2);
        EXPECT_EQ(d->cdsMain.RecNo(), 1);
        EXPECT_EQ(d->ActiveControl(), d->Word_Search);
        type("olho d'agua");  // a quote in the word is searched as typed
    };
    EXPECT_EQ(F_PesquisaGlobal7->Open(kEstados, 1, 2, 3, pgWordSearch).toString(), "OA");
}

TEST_F(SearchDialog7Test, CancelAndTheCloseBoxReturnNull) {
    dialogs.onModal = [&](ui::Form&) { key(Qt::Key_Escape); };
    // Escape and the close box both end the session without a choice, and Open yields null.
    EXPECT_TRUE(F_PesquisaGlobal7->Open(kEstados, 1, 2, 3, pgWordSearch).isNull());
    dialogs.onModal = [&](ui::Form& form) { form.Close(); };
    EXPECT_TRUE(F_PesquisaGlobal7->Open(kEstados, 1, 2, 3, pgWordSearch).isNull());
}

TEST_F(SearchDialog7Test, RowidIsCountedButNotOffered) {
    dialogs.onModal = [&](ui::Form&) {
        auto* d = F_PesquisaGlobal7;
        QStringList offered;
        for (int i = 0; i < d->ComboBox1->count(); ++i) offered << d->ComboBox1->itemText(i);
        EXPECT_EQ(offered, QStringList({"UF", "NOME"}));
        // Open was given 2, 3, 3 here; the column list excludes ROWID, yet the default field still
        // lands on NOME, the third column of the statement.
        EXPECT_EQ(d->ComboBox1->currentText(), "NOME");  // DefaultField 3 counts the ROWID
        ASSERT_EQ(d->DBGrid1->ColumnCount(), 3);
        // The ROWID column stays in the grid but hidden, which is why the captions start at column
        // 1.
        EXPECT_FALSE(d->DBGrid1->Columns(0).Visible());
        EXPECT_TRUE(d->DBGrid1->Columns(1).Visible());
        EXPECT_EQ(d->DBGrid1->Columns(1).Caption(), "UF");
        EXPECT_EQ(d->DBGrid1->RowCount(), 4);
        type("GROSSO DO");
    };
    // "GROSSO DO" has one match, and the value returned comes from UF, the statement's second
    // column once ROWID is counted.
    EXPECT_EQ(F_PesquisaGlobal7->Open("SELECT ROWID, UF, NOME FROM ZELTA_MAT.ESTADO", 2, 3, 3, pgWordSearch).toString(),
              "MS");
}

TEST_F(SearchDialog7Test, F3AndEnterSearchAlsoWithAnEmptyWord) {
    dialogs.onModal = [&](ui::Form& form) {
        auto* d = F_PesquisaGlobal7;
        // B_Localiza starts disabled while the word is empty, yet F3 and Return still search.
        EXPECT_FALSE(d->B_Localiza->isEnabled());
        d->ComboBox2->setCurrentText("=");
        key(Qt::Key_F3);  // "=" with no word matches nothing
        EXPECT_EQ(d->cdsMain.RecordCount(), 0);
        EXPECT_EQ(form.ModalResult(), ui::mrNone);
        d->ComboBox2->setCurrentText("Contendo");
        key(Qt::Key_Return);  // every row with a name
        EXPECT_EQ(d->cdsMain.RecordCount(), 4);
    };
    // The callback ends without choosing a row, so Open yields null.
    EXPECT_TRUE(F_PesquisaGlobal7->Open(kEstados, 1, 2, 3, pgWordSearch).isNull());
}

TEST_F(SearchDialog7Test, ATitleClickKeepsTheSearchAndReplacesTheOrder) {
    dialogs.onModal = [&](ui::Form&) {
        auto* d = F_PesquisaGlobal7;
        type("mato");
        // Column 1 is "Descricao"; the click re-runs the search with that column as the only sort
        // key.
        d->DBGrid1->OnTitleClick(d->DBGrid1->Columns(1));
        const QString sql = lastSelect();
        EXPECT_TRUE(sql.contains("WHERE Upper(\"Descricao\") LIKE :PESQUISA_VALOR")) << sql.toStdString();
        EXPECT_TRUE(sql.endsWith("/* Clausula ORDER BY */\nORDER BY \"Descricao\"\n")) << sql.toStdString();
        // The " Sigla " order given to Open is dropped, not kept as a second key.
        EXPECT_FALSE(sql.contains("ORDER BY \"Sigla\""));
        EXPECT_EQ(d->cdsMain.RecordCount(), 2);
        d->cdsMain.Last();
        d->SetFocus(d->DBGrid1);
        // With focus in the grid, Return confirms the current row, here the last of the two
        // matches.
        key(Qt::Key_Return);  // in the grid: OK on the current row
    };
    // The sixth argument is the starting ORDER BY column; its surrounding blanks are accepted.
    EXPECT_EQ(F_PesquisaGlobal7->Open(kEstados, 1, 2, 3, pgWordSearch, " Sigla ").toString(), "MS");
}

TEST_F(SearchDialog7Test, SingleStyleShowsTheRowsOnly) {
    dialogs.onModal = [&](ui::Form&) {
        auto* d = F_PesquisaGlobal7;
        // pgSingle hides the search panel, disables Pesquisar1, leaves Tag at 0 and puts the focus
        // in the grid.
        EXPECT_FALSE(ui::IsVisible(d->Panel1));
        EXPECT_FALSE(d->Pesquisar1->Enabled());
        EXPECT_EQ(ui::Tag(d), 0);
        EXPECT_EQ(d->ActiveControl(), d->DBGrid1);
        d->cdsMain.Last();
        // A double click on the grid confirms the current row.
        d->DBGrid1->OnDblClick();
    };
    // Sorted by Sigla, the last row is returned, and the value comes from the Descricao column.
    EXPECT_EQ(F_PesquisaGlobal7->Open(kEstados, 2, 1, 1, pgSingle, "Sigla").toString(), "OLHO D'AGUA");
}

TEST_F(SearchDialog7Test, ARejectedStatementReachesTheCallerUnshown) {
    // The unknown column makes Open throw before any modal loop starts, so the failure reaches the
    // caller with nothing shown.
    EXPECT_ANY_THROW(F_PesquisaGlobal7->Open("SELECT NADA FROM ZELTA_MAT.ESTADO", 1, 1, 1, pgWordSearch));
    EXPECT_TRUE(dialogs.modalForms.empty());
}
