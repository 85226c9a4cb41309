/*
 * Builds the base screen's "Sair" tool bar button and a popup menu with find, clear-filter and
 * exit items. The popup's exit item clicks the button rather than closing directly. FormCreate
 * runs last, once the menu items exist, and sets whether the find and clear-filter items are
 * visible.
 */
#include "tracepoint/frame/C_Single_Form.h"

#include "platform/ui/button.h"
#include "platform/ui/menu.h"
#include "platform/ui/tool_bar.h"

#include <QAction>
#include <QFrame>

TCF_Single_Form7::TCF_Single_Form7(QWidget* owner) : TCF_Global_Form7(owner) {
    SetCaption("<coloque um título aqui>");

    B_Sair = new ui::SpeedButton("B_Sair", "&Sair", ToolBar1);
    B_Sair->resize(65, 26);
    B_Sair->setToolTip("Fechar a janela");
    QFont bold = B_Sair->font();
    bold.setBold(true);
    B_Sair->setFont(bold);
    QPalette navy = B_Sair->palette();
    navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    B_Sair->setPalette(navy);
    // at the left end of the tool bar, before the template separators
    B_Sair->move(0, 0);
    // Both template separators move right by the button's width (65 after the resize above), so
    // the button does not cover them. The resize must come before this loop.
    for (QWidget* w : {static_cast<QWidget*>(Template_Separator1), static_cast<QWidget*>(Panel_Separator_1)})
        w->move(w->x() + B_Sair->width(), w->y());
    B_Sair->OnClick = [this] { B_SairClick(); };

    Main_PopupMenu = new ui::PopupMenu("Main_PopupMenu", this);
    Localizar = Main_PopupMenu->AddItem("Localizar", "Localizar", Qt::Key_F9);
    LimparFiltro = Main_PopupMenu->AddItem("LimparFiltro", "Limpar Filtro", Qt::Key_F10);
    Main_PopupMenu->AddSeparator("N2");
    Sair1 = Main_PopupMenu->AddItem("Sair1", "&Sair", Qt::CTRL | Qt::Key_F4);
    Sair1->OnClick = [this] { Sair1Click(); };
    PopupMenu = Main_PopupMenu;

    FormCreate();
}

void TCF_Single_Form7::B_SairClick() {
    Close();
}

void TCF_Single_Form7::Sair1Click() {
    B_Sair->Click();
}

void TCF_Single_Form7::FormCreate() {
    Localizar->SetVisible(LocalizaFiltro());
    // LimparFiltro copies Localizar's visibility, so the two items are shown or hidden together.
    // With LocalizaFiltro returning false, both stay hidden.
    LimparFiltro->SetVisible(Localizar->Visible());
}
