#pragma once

#include "tracedlots/framework/C_Global_Form5.h"

class QFrame;
namespace ui {
class ToolBar;
class MenuItem;
class PopupMenu;
class SpeedButton;
}  // namespace ui

// The base of the library's plain screens: "Sair" on the tool strip and in the
// popup (Esc), and the Enter rule. A descendant that needs steps of its own on
// "Sair" binds its own handler to B_Sair; Esc then runs them too.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT

public:
    explicit TF_Single_Form5(QWidget* owner = nullptr);

    ui::SpeedButton* B_Sair;
    ui::PopupMenu* PopupMenu3;
    ui::MenuItem* Sair1;

    void B_SairClick();
    void Sair1Click();
    void FormCreate();
    // Enter moves to the next control; in a data grid to the next column (the
    // grid still gets the key); a memo keeps its Enter. Other keys pass.
    void FormKeyPress(QChar& Key);
    void FormShow() {}
    void FormDestroy() {}
};

// The style of every tool-strip button of the library's base forms.
void EstiloBotao(ui::SpeedButton* button);

// The Enter rule of the library's screens: Enter in a data grid moves to its
// next column (from the last to the first) and still reaches the grid; in a
// memo it stays a new line when `memoGuardaEnter`; anywhere else it is consumed
// and the focus moves to the next control. Other keys pass.
void RegraEnter(ui::Form& form, QChar& Key, bool memoGuardaEnter);

// The white tool strip of the browse and detail screens: "Template_Panel1",
// 41 pixels across the top of the form, holding a tool bar whose first control
// is the spacer "Template_Separator1".
struct TFaixaModelo {
    QFrame* Template_Panel1;
    ui::ToolBar* ToolBar1;
    QFrame* Template_Separator1;
};
TFaixaModelo FaixaModelo(ui::Form* form);
// A button of that strip, right of the last control, in the style above.
ui::SpeedButton* BotaoModelo(ui::ToolBar* toolBar, const char* name, const char* caption, const char* hint);
// A tool-strip divider: an etched vertical line.
QFrame* Divisor(const QString& name, ui::ToolBar* toolBar);
