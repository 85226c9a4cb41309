/*
 * A modal dialog with two port lists, one for the identification label and one for the leather
 * label, both filled by CriaListaPortas from the shared port list. Showing it resets the modal
 * result and tries to focus the first list; OK closes it with mrOk. Nothing here saves the choice,
 * which stays in the public list members.
 */
#include "tracepoint/controlpoint/U_ImpressoraCouro.h"

#include "tracepoint/controlpoint/U_Impressora.h"

#include "platform/ui/button.h"
#include "platform/ui/dialogs.h"

#include <QComboBox>
#include <QLabel>

TF_ImpressoraCouro::TF_ImpressoraCouro(QWidget* owner) : TCF_Single_Form7(owner) {
    setObjectName(QStringLiteral("F_ImpressoraCouro"));
    SetCaption(QStringLiteral("Configurações de Impressão"));
    resize(260, 200);

    Label1 = new QLabel(QStringLiteral(" Etiqueta Identificação"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 48, 200, 16);
    // The lists start with no item selected (index -1), so a port not yet set shows blank.
    cbPortaImpressao = CriaListaPortas(this, "cbPortaImpressao", QRect(16, 66, 225, 24));

    Label2 = new QLabel(QStringLiteral("Etiqueta Couro"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(16, 100, 200, 16);
    cbPortaImpressaoEtqCouro = CriaListaPortas(this, "cbPortaImpressaoEtqCouro", QRect(16, 118, 225, 24));

    btnOk = new ui::Button(QStringLiteral("btnOk"), QStringLiteral("&OK"), this);
    btnOk->setGeometry(166, 156, 75, 28);
    btnOk->OnClick = [this] { btnOkClick(); };

    OnShow = [this] { FormShow(); };
}

void TF_ImpressoraCouro::FormShow() {
    SetModalResult(ui::mrNone);
    try {
        // Only the identification list takes the focus; the leather list is reached by the
        // operator.
        SetFocus(cbPortaImpressao);
    } catch (const std::exception&) {
        // a list that cannot take the focus yet only costs the operator a click
    }
}

void TF_ImpressoraCouro::btnOkClick() { SetModalResult(ui::mrOk); }
