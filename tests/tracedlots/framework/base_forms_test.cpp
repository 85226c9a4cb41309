/*
 * Tests the shared single-record base form and the language tables that descendants attach. The
 * first tests cover a test descendant: its fixed look, how Enter moves focus, and Escape reaching
 * whatever the descendant binds to B_Sair. The language tests switch the library's dispatcher and
 * read back button, menu and prompt texts from the browse and detail tables. The last test checks
 * message-box captions and button texts against one shared table. The language tests first sync a
 * HostSession so that DataModule_Library exists.
 */
#include "platform/ui/button.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/menu.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/tool_bar.h"
#include "support/host_session.h"
#include "tracedlots/entry/U_Datamodule_Library.h"
#include "tracedlots/framework/C_Form5.h"
#include "tracedlots/framework/siLang.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void key(ui::Form& form, Qt::Key k) {
    // Keys go to the focused control, or to the form when nothing has focus, so the form's key
    // preview sees them as a user's typing would.
    QTest::keyClick(form.ActiveControl() ? form.ActiveControl() : static_cast<QWidget*>(&form), k);
}

// A descendant with an edit, a memo and a 3-column, 2-row grid, placed so the Enter rule has a
// field order to follow. Its B_Sair handler only counts how often it is clicked.
class TF_Teste : public TF_Single_Form5 {
public:
    TF_Teste() {
        edtUm = new QLineEdit(this);
        edtUm->setObjectName("edtUm");
        edtUm->setGeometry(10, 50, 100, 20);
        memo = new QPlainTextEdit(this);
        memo->setObjectName("memo");
        memo->setGeometry(10, 80, 100, 60);
        grid = new ui::DBGrid("grid", this);
        grid->setGeometry(10, 150, 300, 100);
        model.setColumnCount(3);
        model.setRowCount(2);
        grid->setModel(&model);
        B_Sair->OnClick = [this] { ++sairs; };
    }
    QLineEdit* edtUm;
    QPlainTextEdit* memo;
    ui::DBGrid* grid;
    QStandardItemModel model;
    int sairs = 0;
};

TEST(SingleForm5, TheFormDefinition) {
    TF_Teste f;
    EXPECT_TRUE(f.KeyPreview);
    EXPECT_EQ(f.Panel_ToolBar->height(), 37);
    EXPECT_EQ(f.B_Sair->text(), "&Sair");
    EXPECT_EQ(f.B_Sair->toolTip(), "Fechar a tela");
    EXPECT_EQ(f.B_Sair->size(), QSize(65, 26));
    EXPECT_EQ(f.PopupMenu, f.PopupMenu3);
    EXPECT_EQ(f.Sair1->Caption(), "&Sair");
    EXPECT_EQ(f.Sair1->ShortCut(), QKeyCombination(Qt::Key_Escape));
}

// Enter on the edit must be swallowed and must move focus to the memo. Inside the memo, Enter
// becomes a newline. In the grid, Enter steps from column 1 to 2 and then wraps to 0 on the same
// row. Any other key, such as A, reaches the edit unchanged.
TEST(SingleForm5, TheEnterRule) {
    TF_Teste f;
    f.show();
    QSignalSpy edited(f.edtUm, &QLineEdit::returnPressed);
    f.SetFocus(f.edtUm);
    key(f, Qt::Key_Return);
    EXPECT_EQ(edited.count(), 0) << "the edit never sees the Enter";
    EXPECT_EQ(f.ActiveControl(), f.memo);

    key(f, Qt::Key_Return);
    EXPECT_EQ(f.ActiveControl(), f.memo) << "a memo keeps its Enter";
    EXPECT_EQ(f.memo->toPlainText(), "\n");

    f.SetFocus(f.grid);
    f.grid->setCurrentIndex(f.model.index(1, 1));
    key(f, Qt::Key_Return);
    EXPECT_EQ(f.grid->SelectedIndex(), 2);
    key(f, Qt::Key_Return);
    EXPECT_EQ(f.grid->SelectedIndex(), 0) << "from the last column to the first";
    EXPECT_EQ(f.grid->currentIndex().row(), 1) << "the row does not change";

    f.SetFocus(f.edtUm);
    key(f, Qt::Key_A);
    EXPECT_EQ(f.edtUm->text(), "a");
}

TEST(SingleForm5, EscRunsWhatTheDescendantBindsToSair) {
    TF_Teste f;
    f.show();
    f.SetFocus(f.edtUm);
    // Sair1 carries the Escape shortcut, so Escape from the edit reaches B_Sair's handler and runs
    // it exactly once.
    key(f, Qt::Key_Escape);
    EXPECT_EQ(f.sairs, 1);
}

// A browse-like form that carries the browse base form's table.
class TF_Browse : public TF_Single_Form5 {
public:
    // The buttons are created with the names the EntryGrid5 table is keyed by. SetCaption runs
    // before Attach, and the test expects the table not to overwrite the caption.
    TF_Browse() : siLang("TF_EntryGrid5", siLangRows_F_EntryGrid5(), siLangStrings_F_EntryGrid5()) {
        for (const char* n : {"B_Novo", "B_Altera", "B_Exclui", "B_Localiza", "B_Filtro", "B_Print"})
            buttons.push_back(new ui::SpeedButton(QString::fromUtf8(n), QStringLiteral("x"), ToolBar1));
        SetCaption("Lotes");
        siLang.Attach(this);
    }
    TsiLang siLang;
    std::vector<ui::SpeedButton*> buttons;
};

TEST(Languages, TheBrowseTableFollowsTheDispatcher) {
    testsupport::HostSession host;
    host.sync();
    struct Case {
        int language;
        QStringList captions;  // B_Novo .. B_Print, then B_Sair
        QString listagem;
    };
    // Language 4 has no column, so it gets the same Portuguese texts as 1. The trailing space in
    // "Listagem " is part of the table's text.
    const std::vector<Case> cases = {
        {1, {"&Novo", "&Altera", "&Exclui", "&Localiza", "&Filtro", "&Imprime", "&Sair"}, "Listagem "},
        {2, {"&Nuevo", "&Edita", "&Borra", "En&contra", "&Filtro", "&Imprime", "&Salir"}, "Listado"},
        {3, {"&New", "&Edit", "&Delete", "&Find", "&Filter", "&Print", "E&xit"}, "Report"},
        {4, {"&Novo", "&Altera", "&Exclui", "&Localiza", "&Filtro", "&Imprime", "&Sair"}, "Listagem "},
    };
    // One form serves every case, so the captions must follow each SetActiveLanguage call live,
    // without re-attaching.
    TF_Browse f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(c.language);
        QStringList got;
        for (auto* b : f.buttons) got << b->text();
        got << f.B_Sair->text();
        EXPECT_EQ(got, c.captions);
        EXPECT_EQ(f.Sair1->Caption(), c.captions.last());
        EXPECT_EQ(f.buttons[0]->toolTip(), "Cria um novo registro") << "hints stay Portuguese";
        EXPECT_EQ(f.B_Sair->toolTip(), "Fechar a janela");
        EXPECT_EQ(f.windowTitle(), "Lotes") << "a descendant keeps its own caption";
        EXPECT_EQ(f.siLang.GetTextOrDefault("IDS_0"), c.listagem);
    }
}

// On the detail table, only B_Sair and the two prompts change with the language, while B_Grava
// stays "&Grava" in every case. Language 1 runs last, so the Portuguese prompt with "Dados
// alterados." is checked after two switches.
TEST(Languages, TheDetailTableAndItsPrompts) {
    testsupport::HostSession host;
    host.sync();
    TF_Single_Form5 f;
    auto* grava = new ui::SpeedButton(QStringLiteral("B_Grava"), QStringLiteral("x"), f.ToolBar1);
    TsiLang siLang("TF_DetailGrid5", siLangRows_F_DetailGrid5(), siLangStrings_F_DetailGrid5());
    siLang.Attach(&f);
    struct Case {
        int language;
        QString sair, excluir, gravar;
    };
    const std::vector<Case> cases = {
        {2, "&Salir", "Desea borrar el registro?", "Desea gravar el registro?"},
        {3, "E&xit", "Do you delete record?", "Do you save record?"},
        {1, "&Sair", "Deseja excluir registro?", "Dados alterados. Deseja gravar o registro?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(c.language);
        EXPECT_EQ(f.B_Sair->text(), c.sair);
        EXPECT_EQ(grava->text(), "&Grava");
        EXPECT_EQ(siLang.GetTextOrDefault("IDS_0"), c.excluir);
        EXPECT_EQ(siLang.GetTextOrDefault("IDS_1"), c.gravar);
    }
}

TEST(Languages, MessageBoxCaptionsComeFromOneTable) {
    testsupport::HostSession host;
    host.sync();
    ui::ScriptedDialogs dialogs;
    DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(1);
    MessageDlg("Deseja excluir registro?", ui::MsgIcon::Question, ui::MsgButtons::YesNo);
    DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(3);
    MessageDlg("x", ui::MsgIcon::Warning, ui::MsgButtons::Ok);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].caption, "Confirmação");
    EXPECT_EQ(dialogs.messages[1].caption, "Warning");
    EXPECT_EQ(MsgText(MsgItem::Yes, 1), "&Sim");
    EXPECT_EQ(MsgText(MsgItem::No, 1), "&Não");
    EXPECT_EQ(MsgText(MsgItem::Yes, 3), "&Yes");
    // MsgText takes an item and a language. Language 2's Confirm cell is empty, so the lookup
    // falls back to the Portuguese text.
    EXPECT_EQ(MsgText(MsgItem::Confirm, 2), "Confirmação") << "an empty cell keeps the Portuguese text";

    // the real boxes' buttons follow the same table
    EXPECT_EQ(ui::buttonText(ui::mrYes), "&Yes");
    EXPECT_EQ(ui::buttonText(ui::mrCancel), "Cancel");
    DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(2);
    EXPECT_EQ(ui::buttonText(ui::mrYes), "&Si");
    DataModule_Library->siLangDispatcher_Main.SetActiveLanguage(1);
    EXPECT_EQ(ui::buttonText(ui::mrNo), "&Não");
    EXPECT_EQ(ui::buttonText(ui::mrCancel), "Cancela");
}

}  // namespace
