#include "tracedlots/framework/C_Global_Form5.h"

#include "platform/ui/control.h"
#include "platform/ui/tool_bar.h"

#include <QFrame>

TF_Global_Form5::TF_Global_Form5(QWidget* owner) : ui::Form(owner) {
    FixedBorder = true;
    ScreenCenter = true;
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
    Panel_Separator_1 = ui::ColourPanel("Panel_Separator_1", Qt::white, ToolBar1);
    Panel_Separator_1->resize(1, 26);
    ToolBar1->Add(Panel_Separator_1);
    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName("Bevel_Panel");
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel->setGeometry(0, 34, width(), 3);
}

void TF_Global_Form5::resizeEvent(QResizeEvent* event) {
    ui::Form::resizeEvent(event);
    for (QWidget* w : {static_cast<QWidget*>(Panel_ToolBar), static_cast<QWidget*>(Panel_TopToolBar),
                       static_cast<QWidget*>(ToolBar1), static_cast<QWidget*>(Bevel_Panel)})
        w->resize(width(), w->height());
}
