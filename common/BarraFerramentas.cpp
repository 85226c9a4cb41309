/*
 * Builds the white tool strip as children of a form, with absolute geometry taken from the form's
 * width at that moment. It has a band 37 high, a 5-high margin at its top, the tool bar from y 5
 * and a sunken line from y 34. The strip can come back as a struct or be written into four pointer
 * members. The form owns the widgets through their parents, and EstendeBarraFerramentas later
 * changes only their widths.
 */
#include "common/BarraFerramentas.h"

#include "platform/ui/control.h"
#include "platform/ui/tool_bar.h"

#include <QFrame>

BarraFerramentas MontaBarraFerramentas(QWidget* form) {
    BarraFerramentas b;
    b.Panel_ToolBar = ui::ColourPanel("Panel_ToolBar", Qt::white, form);
    b.Panel_ToolBar->setGeometry(0, 0, form->width(), 37);
    b.Panel_TopToolBar = ui::ColourPanel("Panel_TopToolBar", Qt::white, b.Panel_ToolBar);
    b.Panel_TopToolBar->setGeometry(0, 0, form->width(), 5);
    b.ToolBar1 = new ui::ToolBar("ToolBar1", b.Panel_ToolBar);
    b.ToolBar1->setAutoFillBackground(true);
    // With auto-fill and the band's palette, the bar's background is painted in the band's white.
    b.ToolBar1->setPalette(b.Panel_ToolBar->palette());
    b.ToolBar1->setGeometry(0, 5, form->width(), 30);
    // Button size that is read when buttons are added to this bar.
    b.ToolBar1->ButtonWidth = 70;
    b.ToolBar1->ButtonHeight = 26;
    b.Bevel_Panel = new QFrame(b.Panel_ToolBar);
    b.Bevel_Panel->setObjectName("Bevel_Panel");
    b.Bevel_Panel->setFrameShape(QFrame::HLine);
    b.Bevel_Panel->setFrameShadow(QFrame::Sunken);
    b.Bevel_Panel->setGeometry(0, 34, form->width(), 3);
    return b;
}

// Delegates to the struct version, so both give the same geometry.
void MontaBarraFerramentas(QWidget* form, QFrame*& panel, QFrame*& top, ui::ToolBar*& toolBar, QFrame*& bevel) {
    const BarraFerramentas b = MontaBarraFerramentas(form);
    panel = b.Panel_ToolBar;
    top = b.Panel_TopToolBar;
    toolBar = b.ToolBar1;
    bevel = b.Bevel_Panel;
}

void EstendeBarraFerramentas(const BarraFerramentas& barra, int largura) {
    // The casts give the initializer list one element type. Each widget keeps its height, so a
    // form 800 wide gets four widgets 800 wide.
    for (QWidget* w : {static_cast<QWidget*>(barra.Panel_ToolBar), static_cast<QWidget*>(barra.Panel_TopToolBar),
                       static_cast<QWidget*>(barra.ToolBar1), static_cast<QWidget*>(barra.Bevel_Panel)})
        w->resize(largura, w->height());
}
