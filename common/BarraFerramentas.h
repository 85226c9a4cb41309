#pragma once

// The white tool strip at the top of both libraries' base forms: a band, its
// top margin, the tool bar (buttons 70 x 26) and a sunken line under it. Each
// form adds its own separators to the bar.

class QFrame;
class QWidget;
namespace ui {
class ToolBar;
}

struct BarraFerramentas {
    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    ui::ToolBar* ToolBar1 = nullptr;
    QFrame* Bevel_Panel = nullptr;
};

BarraFerramentas MontaBarraFerramentas(QWidget* form);
// The same, into the form's own members.
void MontaBarraFerramentas(QWidget* form, QFrame*& panel, QFrame*& top, ui::ToolBar*& toolBar, QFrame*& bevel);
// The strip spans the form: called from the form's resize.
void EstendeBarraFerramentas(const BarraFerramentas& barra, int largura);
