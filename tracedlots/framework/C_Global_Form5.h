#pragma once

#include "platform/ui/form.h"

class QFrame;
namespace ui {
class ToolBar;
}

// The root look of the library's screens: the white tool strip across the top.
class TF_Global_Form5 : public ui::Form {
    Q_OBJECT

public:
    explicit TF_Global_Form5(QWidget* owner = nullptr);

    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    QFrame* Panel_Separator_1;
    QFrame* Bevel_Panel;

protected:
    void resizeEvent(QResizeEvent* event) override;  // the tool strip spans the form
};
