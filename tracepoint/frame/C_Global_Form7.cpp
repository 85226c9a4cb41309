/*
 * Builds the shared frame of the tracepoint forms: a fixed, centred window whose tool bar is made
 * by MontaBarraFerramentas and given a 4-pixel spacer and a 1-pixel white separator. resizeEvent
 * stretches the bar to the form's width on every resize. KeyPreview lets FormKeyPress see each key
 * before the focused control does.
 */
#include "tracepoint/frame/C_Global_Form7.h"

#include "common/BarraFerramentas.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/tool_bar.h"

#include <QFrame>

TCF_Global_Form7::TCF_Global_Form7(QWidget* owner) : ui::Form(owner) {
    FixedBorder = true;
    ScreenCenter = true;
    KeyPreview = true;
    setFont(QFont("MS Sans Serif", 8));
    SetCaption("<Inserir um Título>");

    MontaBarraFerramentas(this, Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel);
    Template_Separator1 = new QFrame(ToolBar1);
    Template_Separator1->setObjectName("Template_Separator1");
    Template_Separator1->resize(4, 26);
    ToolBar1->Add(Template_Separator1);
    Panel_Separator_1 = ui::ColourPanel("Panel_Separator_1", Qt::white, ToolBar1);
    Panel_Separator_1->resize(1, 26);
    ToolBar1->Add(Panel_Separator_1);

    OnKeyPress = [this](QChar& key) { FormKeyPress(key); };
}

void TCF_Global_Form7::resizeEvent(QResizeEvent* event) {
    ui::Form::resizeEvent(event);
    EstendeBarraFerramentas({Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel}, width());
}

void TCF_Global_Form7::FormKeyPress(QChar& Key) {
    if (Key != QChar(13)) return;
    if (auto* grid = qobject_cast<ui::DBGrid*>(ActiveControl())) {
        const int next = grid->SelectedIndex() + 1;
        // In a grid, Enter only moves the selected column, wrapping from the last column back to
        // the first.
        grid->SetSelectedIndex(next < grid->ColumnCount() ? next : 0);
        return;
    }
    // The key is zeroed only on this path. The grid branch returns before this, so the grid still
    // receives Enter.
    Key = QChar(0);
    SelectNext(ActiveControl(), true);
}
