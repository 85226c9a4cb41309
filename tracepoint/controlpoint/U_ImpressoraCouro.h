#pragma once

// The printer-port dialog of a point that prints leather labels too: the
// ports of the identification label and of the leather label.

#include "tracepoint/frame/C_Single_Form.h"

class QComboBox;
class QLabel;
namespace ui {
class Button;
}

class TF_ImpressoraCouro : public TCF_Single_Form7 {
public:
    explicit TF_ImpressoraCouro(QWidget* owner);

    QLabel* Label1;
    QLabel* Label2;
    QComboBox* cbPortaImpressao;
    QComboBox* cbPortaImpressaoEtqCouro;
    ui::Button* btnOk;

    void FormShow();
    void btnOkClick();
};
