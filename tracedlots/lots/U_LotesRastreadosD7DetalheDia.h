#pragma once

// The modal editor of one DIA of the GTA detail screen: it edits the detail's
// own Q_Dia through its ds_Dia, from the keyboard or from a serial barcode
// reader, whose readings are saved at once, each starting the next animal.

#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "tracedlots/framework/C_DetailGrid5.h"

#include <QStringList>
#include <functional>

class QLabel;
class TF_LotesRastreadosD7Detalhe;
namespace serial {
class ComDataPacket;
class ComLed;
class ComPort;
}  // namespace serial
namespace ui {
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class DBRadioGroup;
class DBSpinEdit;
class DBText;
class SpeedButton;
}  // namespace ui

class TF_LotesRastreadosD7DetalheDia : public TF_DetailGrid5 {
    Q_OBJECT

public:
    // Owned by the detail screen; opened with its NovoRegistro or AlteraRegistro on Q_Dia.
    explicit TF_LotesRastreadosD7DetalheDia(TF_LotesRastreadosD7Detalhe* detalhe);

    // the fields, in tab order
    ui::DBText* DBText1;
    ui::DBEdit* DBEdit3;  // the number; the detail's before-post refusals focus it
    ui::DBRadioGroup* dbRgSexo;
    ui::DBDateEdit* dbDataNascimento;
    ui::DBSpinEdit* dbIdadeMeses;
    ui::DBLookupComboBox* dbLkpRaca;

    ui::SpeedButton* b_porta;
    serial::ComLed* ComLed1;
    serial::ComPort* ComPort;
    serial::ComDataPacket* ComDataPacket1;

    data::Query Q_Raca;
    data::DataSource ds_Raca{&Q_Raca};
    data::Query Q_Pesquisa;

    void FormShow();
    void FormClose(ui::CloseAction& Action);
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void B_NovoClick();
    void DBEdit3KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void dbDataNascimentoExit();
    void dbLkpRacaCloseUp();
    void dbLkpRacaKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void b_portaClick();
    void ComPortBeforeOpen();
    void ComPortAfterOpen();
    void ComPortAfterClose();
    void ComDataPacket1Packet(const QString& Str);

private:
    void CompletaNumeroDIA();
    void GravaLeituraDIA(const QString& numero);
    void reabrePorta();
    void focaSePuder(QWidget* control);
    void marcaMachoSeVazio();
    // Saves of this screen, during which a reading waits (see ComDataPacket1Packet).
    void gravando(const std::function<void()>& passo);
    void leiturasPendentes();

    int gravando_ = 0;
    QStringList pendentes_;
};
