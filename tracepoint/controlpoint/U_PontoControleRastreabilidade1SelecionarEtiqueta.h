#pragma once

// Which labels a reprint covers, at a point that prints leather labels too.

#include "tracepoint/frame/C_Single_Form.h"

class QCheckBox;
namespace ui {
class Button;
}

class TF_PontoControleRastreabilidade1SelecionarEtiqueta : public TCF_Single_Form7 {
public:
    explicit TF_PontoControleRastreabilidade1SelecionarEtiqueta(QWidget* owner);

    QCheckBox* chkEtiquetaIdentificacao;
    QCheckBox* chkEtiquetaCouro;
    ui::Button* btnOk;

    void FormShow();
    void btnOkClick();
};
