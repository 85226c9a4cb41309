#include "tracepoint/frame/C_Global_Form7.h"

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

    Panel_ToolBar = ui::ColourPanel("Panel_ToolBar", Qt::white, this);
    Panel_ToolBar->setGeometry(0, 0, width(), 37);
    Panel_TopToolBar = ui::ColourPanel("Panel_TopToolBar", Qt::white, Panel_ToolBar);
    Panel_TopToolBar->setGeometry(0, 0, width(), 5);
    ToolBar1 = new ui::ToolBar("ToolBar1", Panel_ToolBar);
    ToolBar1->setAutoFillBackground(true);
    ToolBar1->setPalette(Panel_ToolBar->palette());
    ToolBar1->setGeometry(0, 5, width(), 30);
    ToolBar1->ButtonWidth = 70;
    ToolBar1->ButtonHeight = 26;
    Template_Separator1 = new QFrame(ToolBar1);
    Template_Separator1->setObjectName("Template_Separator1");
    Template_Separator1->resize(4, 26);
    ToolBar1->Add(Template_Separator1);
    Panel_Separator_1 = ui::ColourPanel("Panel_Separator_1", Qt::white, ToolBar1);
    Panel_Separator_1->resize(1, 26);
    ToolBar1->Add(Panel_Separator_1);
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName("Bevel_Panel");
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel->setGeometry(0, 34, width(), 3);

    OnKeyPress = [this](QChar& key) { FormKeyPress(key); };
}

void TCF_Global_Form7::resizeEvent(QResizeEvent* event) {
    ui::Form::resizeEvent(event);
    for (QWidget* w : {static_cast<QWidget*>(Panel_ToolBar), static_cast<QWidget*>(Panel_TopToolBar),
                       static_cast<QWidget*>(ToolBar1), static_cast<QWidget*>(Bevel_Panel)})
        w->resize(width(), w->height());
}

void TCF_Global_Form7::FormKeyPress(QChar& Key) {
    if (Key != QChar(13)) return;
    if (auto* grid = qobject_cast<ui::DBGrid*>(ActiveControl())) {
        const int next = grid->SelectedIndex() + 1;
        grid->SetSelectedIndex(next < grid->ColumnCount() ? next : 0);
        return;
    }
    Key = QChar(0);
    SelectNext(ActiveControl(), true);
}
