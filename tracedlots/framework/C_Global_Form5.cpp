/*
 * Sets the fixed-border, centred look of the library's screens and builds their white tool strip
 * through MontaBarraFerramentas, with a one-pixel separator as the first control added to it.
 * resizeEvent stretches the strip's four pieces to the form's new width.
 */
#include "tracedlots/framework/C_Global_Form5.h"

#include "common/BarraFerramentas.h"
#include "platform/ui/control.h"
#include "platform/ui/tool_bar.h"

#include <QFrame>

TF_Global_Form5::TF_Global_Form5(QWidget* owner) : ui::Form(owner) {
    FixedBorder = true;
    ScreenCenter = true;
    setFont(QFont("MS Sans Serif", 8));
    SetCaption("<Inserir um Título>");

    MontaBarraFerramentas(this, Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel);
    Panel_Separator_1 = ui::ColourPanel("Panel_Separator_1", Qt::white, ToolBar1);
    Panel_Separator_1->resize(1, 26);
    ToolBar1->Add(Panel_Separator_1);
}

void TF_Global_Form5::resizeEvent(QResizeEvent* event) {
    ui::Form::resizeEvent(event);
    EstendeBarraFerramentas({Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel}, width());
}
