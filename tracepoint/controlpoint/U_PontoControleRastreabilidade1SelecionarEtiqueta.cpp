/*
 * Builds a small modal dialog that asks which labels to reprint. It has two check boxes, with
 * identification ticked and leather unticked, and an OK button. Showing the form resets the modal
 * result to none, and OK sets it to mrOk. The caller can then read the two ticks after an OK
 * close.
 */
#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1SelecionarEtiqueta.h"

#include "platform/ui/button.h"
#include "platform/ui/dialogs.h"

#include <QCheckBox>

TF_PontoControleRastreabilidade1SelecionarEtiqueta::TF_PontoControleRastreabilidade1SelecionarEtiqueta(
    QWidget* owner)
    : TCF_Single_Form7(owner) {
    setObjectName(QStringLiteral("F_PontoControleRastreabilidade1SelecionarEtiqueta"));
    SetCaption(QStringLiteral("Selecionar a Etiqueta para Reimpressão"));
    resize(320, 160);

    chkEtiquetaIdentificacao = new QCheckBox(QStringLiteral("Etiqueta Identificação"), this);
    chkEtiquetaIdentificacao->setObjectName(QStringLiteral("chkEtiquetaIdentificacao"));
    chkEtiquetaIdentificacao->setGeometry(16, 48, 280, 20);
    chkEtiquetaIdentificacao->setChecked(true);

    chkEtiquetaCouro = new QCheckBox(QStringLiteral("Etiqueta Couro"), this);
    chkEtiquetaCouro->setObjectName(QStringLiteral("chkEtiquetaCouro"));
    chkEtiquetaCouro->setGeometry(16, 76, 280, 20);
    chkEtiquetaCouro->setChecked(false);

    btnOk = new ui::Button(QStringLiteral("btnOk"), QStringLiteral("&OK"), this);
    btnOk->setGeometry(226, 116, 75, 28);
    btnOk->OnClick = [this] { btnOkClick(); };

    OnShow = [this] { FormShow(); };
}

// The result is reset on every show, so an mrOk left from an earlier showing of the same instance
// is not read as the answer to this one.
void TF_PontoControleRastreabilidade1SelecionarEtiqueta::FormShow() { SetModalResult(ui::mrNone); }

void TF_PontoControleRastreabilidade1SelecionarEtiqueta::btnOkClick() { SetModalResult(ui::mrOk); }
