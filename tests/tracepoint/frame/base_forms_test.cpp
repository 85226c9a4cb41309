#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/menu.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/tool_bar.h"
#include "tracepoint/frame/C_Single_Form.h"

#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// a key as the window system delivers it: to the control that has the focus
void key(ui::Form& form, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(form.ActiveControl() ? form.ActiveControl() : static_cast<QWidget*>(&form), k, mods);
}

// A screen as the descendants build theirs: fields below the inherited tool bar.
class TF_Teste : public TCF_Single_Form7 {
public:
    TF_Teste() {
        edtUm = field("edtUm", 50);
        edtDois = field("edtDois", 80);
        gridDados = new ui::DBGrid("gridDados", this);
        gridDados->setGeometry(10, 110, 300, 100);
        model.setColumnCount(3);
        model.setRowCount(2);
        gridDados->setModel(&model);
        edtTres = field("edtTres", 220);
    }

    QLineEdit* field(const char* name, int y) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setGeometry(10, y, 100, 20);
        return e;
    }

    QLineEdit* edtUm;
    QLineEdit* edtDois;
    ui::DBGrid* gridDados;
    QLineEdit* edtTres;
    QStandardItemModel model;
};

// A descendant with steps of its own on "Sair", bound to B_Sair as its form definition does.
class TF_ComSair : public TCF_Single_Form7 {
public:
    TF_ComSair() { B_Sair->OnClick = [this] { B_SairClick(); }; }
    void B_SairClick() {
        ++sairs;
        TCF_Single_Form7::B_SairClick();
    }
    int sairs = 0;
};

TEST(BaseForms, TheFormDefinition) {
    TF_Teste f;
    EXPECT_TRUE(f.KeyPreview);
    EXPECT_EQ(f.windowTitle(), "<coloque um título aqui>");
    EXPECT_EQ(f.font().family(), "MS Sans Serif");
    EXPECT_EQ(f.font().pointSize(), 8);
    EXPECT_EQ(f.Panel_ToolBar->height(), 37);
    EXPECT_EQ(f.ToolBar1->height(), 30);
    EXPECT_EQ(f.B_Sair->text(), "&Sair");
    EXPECT_EQ(f.B_Sair->toolTip(), "Fechar a janela");
    EXPECT_EQ(f.B_Sair->size(), QSize(65, 26));
    EXPECT_EQ(f.B_Sair->x(), 0);
    EXPECT_TRUE(f.B_Sair->font().bold());

    // the popup: only "Sair" is shown, with Ctrl+F4; the filter items keep their keys
    EXPECT_EQ(f.PopupMenu, f.Main_PopupMenu);
    EXPECT_FALSE(f.Localizar->Visible());
    EXPECT_FALSE(f.LimparFiltro->Visible());
    EXPECT_TRUE(f.Sair1->Visible());
    EXPECT_EQ(f.Sair1->Caption(), "&Sair");
    EXPECT_EQ(f.Sair1->ShortCut(), QKeyCombination(Qt::CTRL | Qt::Key_F4));
    EXPECT_EQ(f.Localizar->ShortCut(), QKeyCombination(Qt::Key_F9));
    EXPECT_EQ(f.LimparFiltro->ShortCut(), QKeyCombination(Qt::Key_F10));
    ASSERT_NE(f.Main_PopupMenu->findChild<QAction*>("N2"), nullptr);
    EXPECT_TRUE(f.Main_PopupMenu->findChild<QAction*>("N2")->isSeparator());
}

TEST(BaseForms, EnterMovesToTheNextControlAndNoCharacterReachesTheEdit) {
    TF_Teste f;
    f.SetFocus(f.edtUm);
    f.edtUm->setText("abc");
    key(f, Qt::Key_Return);
    EXPECT_EQ(f.ActiveControl(), f.edtDois);
    EXPECT_EQ(f.edtUm->text(), "abc");
    key(f, Qt::Key_Enter);  // the keypad's Enter is the same character
    EXPECT_EQ(f.ActiveControl(), f.gridDados);

    // from the last control back to the first: the tool bar's button takes no focus
    f.SetFocus(f.edtTres);
    key(f, Qt::Key_Return);
    EXPECT_EQ(f.ActiveControl(), f.edtUm);

    // disabled and hidden controls are passed over
    f.edtDois->setEnabled(false);
    f.gridDados->hide();
    key(f, Qt::Key_Return);
    EXPECT_EQ(f.ActiveControl(), f.edtTres);

    // other keys pass unchanged
    key(f, Qt::Key_X);
    EXPECT_EQ(f.edtTres->text(), "x");
}

TEST(BaseForms, EnterInADataGridMovesToTheNextColumnWrapping) {
    TF_Teste f;
    std::vector<int> gridKeys;
    ui::events(f.gridDados).OnKeyPress = [&](QChar& key) { gridKeys.push_back(key.unicode()); };
    f.SetFocus(f.gridDados);
    f.gridDados->SetSelectedIndex(1);
    key(f, Qt::Key_Return);
    EXPECT_EQ(f.gridDados->SelectedIndex(), 2);
    key(f, Qt::Key_Return);
    EXPECT_EQ(f.gridDados->SelectedIndex(), 0) << "the last column wraps to the first";
    EXPECT_EQ(f.ActiveControl(), f.gridDados) << "the focus stays in the grid";
    EXPECT_EQ(gridKeys, (std::vector<int>{13, 13})) << "the grid still gets the key";
}

TEST(BaseForms, SairClosesFromTheButtonThePopupAndCtrlF4) {
    TF_Teste plain;
    plain.show();
    plain.SetFocus(plain.edtUm);
    key(plain, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_FALSE(plain.isVisible());

    TF_ComSair own;
    own.show();
    key(own, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(own.sairs, 1);
    EXPECT_FALSE(own.isVisible());
    own.show();
    own.Sair1->trigger();  // chosen in the popup
    EXPECT_EQ(own.sairs, 2);
    own.show();
    own.B_Sair->setEnabled(false);
    own.Sair1Click();  // clicks B_Sair, disabled or not
    EXPECT_EQ(own.sairs, 3);
    EXPECT_FALSE(own.isVisible());

    // F4 alone is not the shortcut
    TF_Teste other;
    other.show();
    key(other, Qt::Key_F4);
    EXPECT_TRUE(other.isVisible());
}

TEST(BaseForms, SairOnAModalScreenGivesCancel) {
    ui::ScriptedDialogs dialogs;
    TF_Teste f;
    dialogs.onModal = [](ui::Form& form) { key(form, Qt::Key_F4, Qt::ControlModifier); };
    EXPECT_EQ(f.ShowModal(), ui::mrCancel);
}

}  // namespace
