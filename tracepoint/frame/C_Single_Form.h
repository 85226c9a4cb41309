#pragma once

#include "tracepoint/frame/C_Global_Form7.h"

namespace ui {
class MenuItem;
class PopupMenu;
class SpeedButton;
}  // namespace ui

// The base of the screens with a close button: "Sair" on the tool bar and in
// the popup (Ctrl+F4). A descendant that needs steps of its own on "Sair"
// binds its own B_SairClick to B_Sair; the popup item then runs them too.
class TCF_Single_Form7 : public TCF_Global_Form7 {
    Q_OBJECT

public:
    explicit TCF_Single_Form7(QWidget* owner = nullptr);

    ui::SpeedButton* B_Sair;
    ui::PopupMenu* Main_PopupMenu;
    ui::MenuItem* Localizar;
    ui::MenuItem* LimparFiltro;
    ui::MenuItem* Sair1;

    void B_SairClick();
    void Sair1Click();
    // Runs at the end of this constructor, so before a descendant's own FormCreate.
    void FormCreate();
    // The filter component whose buttons would lend their handlers to Localizar
    // and LimparFiltro is not part of this system.
    bool LocalizaFiltro() const { return false; }
};
