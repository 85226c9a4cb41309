#pragma once

#include "platform/ui/form.h"

class QFrame;
namespace ui {
class ToolBar;
}

// The base of every screen and dialog of the control point and the labels:
// the white tool bar across the top and the Enter rule.
class TCF_Global_Form7 : public ui::Form {
    Q_OBJECT

public:
    explicit TCF_Global_Form7(QWidget* owner = nullptr);

    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    ui::ToolBar* ToolBar1;
    QFrame* Template_Separator1;
    QFrame* Panel_Separator_1;
    QFrame* Bevel_Panel;

    // Enter moves to the next control (in a data grid: to the next column, and
    // the grid still gets the key); every other key passes unchanged.
    void FormKeyPress(QChar& Key);

protected:
    void resizeEvent(QResizeEvent* event) override;  // the tool bar spans the form
};
