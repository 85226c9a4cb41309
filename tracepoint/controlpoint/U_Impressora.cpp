#include "tracepoint/controlpoint/U_Impressora.h"

#include "platform/ui/button.h"
#include "platform/ui/dialogs.h"

#include <QComboBox>
#include <QLabel>

const QStringList& PortasImpressao() {
    static const QStringList portas = {"PRN", "TSPRN", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3"};
    return portas;
}

QComboBox* CriaListaPortas(QWidget* pai, const char* nome, const QRect& geometria) {
    auto* lista = new QComboBox(pai);
    lista->setObjectName(QString::fromLatin1(nome));
    lista->setEditable(false);
    lista->addItems(PortasImpressao());
    lista->setCurrentIndex(-1);
    lista->setGeometry(geometria);
    return lista;
}

// Exact case: "tsprn" is a file of that name, not the default printer, so
// it must not turn into "TSPRN" by being confirmed.
void SelecionaPorta(QComboBox* lista, const QString& porta) {
    lista->setCurrentIndex(lista->findText(porta, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

TF_Impressora::TF_Impressora(QWidget* owner) : TCF_Single_Form7(owner) {
    setObjectName(QStringLiteral("F_Impressora"));
    SetCaption(QStringLiteral("Configurações de Impressão"));
    resize(260, 150);

    Label1 = new QLabel(QStringLiteral("Porta"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 48, 60, 16);
    cbPortaImpressao = CriaListaPortas(this, "cbPortaImpressao", QRect(16, 66, 225, 24));

    btnOk = new ui::Button(QStringLiteral("btnOk"), QStringLiteral("&OK"), this);
    btnOk->setGeometry(166, 106, 75, 28);
    btnOk->OnClick = [this] { btnOkClick(); };

    OnShow = [this] { FormShow(); };
}

void TF_Impressora::FormShow() {
    SetModalResult(ui::mrNone);
    try {
        SetFocus(cbPortaImpressao);
    } catch (const std::exception&) {
        // a list that cannot take the focus yet only costs the operator a click
    }
}

void TF_Impressora::btnOkClick() { SetModalResult(ui::mrOk); }
