#pragma once

// The GRF sender: the files of the chosen packages (the chooser's Q_GrfItem),
// each ticked one written to the printer port as stored, each success
// recorded in the print audit.

#include "tracepoint/frame/C_Single_Form.h"

#include "platform/data/query.h"

#include <QString>

class QPlainTextEdit;
class TF_ImpressaoGRF7;
namespace ui {
class DBGrid;
class SpeedButton;
}  // namespace ui

class TF_ImpressaoGRF7_Enviar : public TCF_Single_Form7 {
    Q_OBJECT

public:
    // The chooser owns it and lends it its list of files.
    explicit TF_ImpressaoGRF7_Enviar(TF_ImpressaoGRF7* owner);
    ~TF_ImpressaoGRF7_Enviar() override;

    ui::SpeedButton* btnConfirmar;
    ui::DBGrid* grdGRFItem;
    QPlainTextEdit* Memo1;

    data::Query Q_ArqGRF;

    QString sPorta;

    void btnConfirmarClick();

private:
    bool EnviaArquivo(data::Query& item, const QString& estacao);
    void Falhou(data::Query& item, const QString& linha);

    TF_ImpressaoGRF7* escolha_;
};

extern TF_ImpressaoGRF7_Enviar* F_ImpressaoGRF7_Enviar;
