#pragma once

// The printer-port dialog of the control point: the port of the
// identification label, chosen from the station's eight ports.

#include "tracepoint/frame/C_Single_Form.h"

#include <QStringList>

class QComboBox;
class QLabel;
namespace ui {
class Button;
}

class TF_Impressora : public TCF_Single_Form7 {
public:
    explicit TF_Impressora(QWidget* owner);

    QLabel* Label1;
    QComboBox* cbPortaImpressao;
    ui::Button* btnOk;

    void FormShow();
    void btnOkClick();
};

// The ports both port dialogs offer, in list order.
const QStringList& PortasImpressao();

// A drop-down of the ports without free text.
QComboBox* CriaListaPortas(QWidget* pai, const char* nome, const QRect& geometria);

// Selects the item that is exactly `porta`; no selection when none is.
void SelecionaPorta(QComboBox* lista, const QString& porta);
