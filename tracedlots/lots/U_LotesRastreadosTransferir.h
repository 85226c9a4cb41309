#pragma once

// Moves the DIAs ticked on the GTA detail screen to another permit of the same
// purchase order. The detail screen's "Transferir D.I.A." button (disabled
// while the permit is closed) calls b_tranferirClick with the permit on screen:
//     TransferenciaDIA gta;
//     gta.idOrdemCompraGado = <its receipt's ID_ORDEM_COMPRA_GADO>;
//     gta.idRecebimentoGado = <permit row's ID_RECEBIMENTO_GADO>;
//     gta.idGta = <permit row's ID_GTA>;
//     gta.idLoteAbate = <permit row's ID_LOTE_ABATE>;   // Null when it has no lot
//     gta.selecionaDIAMarcados = [this] { return SelecionaDIAMarcados(); };
//     gta.reabreDias = [this] { reopen Q_Dia with GTA := ID_GTA; };
//     ::b_tranferirClick(this, gta);   // errors go to the error dialog as any handler's
// The ticked DIAs travel in key 1 of ZELTA.CLAUSULA_IN; statements run on
// "Data_Base", with no transaction of their own.

#include "platform/core/variant.h"
#include "tracedlots/framework/C_Form5.h"

#include <QString>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
namespace ui {
class SpeedButton;
}

struct TransferenciaDIA {
    core::Variant idOrdemCompraGado;
    core::Variant idRecebimentoGado;
    core::Variant idGta;
    core::Variant idLoteAbate;
    // Fills key 1 with the ticked DIA ids; false when none is ticked.
    std::function<bool()> selecionaDIAMarcados;
    // Reopens Q_Dia for the permit; runs after every transfer.
    std::function<void()> reabreDias;
};

// The whole action of the button: the refusals, then the transfer screen,
// owned by `detalhe`, shown modally and released when it closes.
void b_tranferirClick(QWidget* detalhe, const TransferenciaDIA& gta);

class TF_LotesRastreadosTransferir : public TF_Single_Form5 {
    Q_OBJECT

public:
    explicit TF_LotesRastreadosTransferir(QWidget* owner = nullptr);

    int v_OrdemCompra = 0;
    int v_Recebimento = 0;
    int v_idGTAOrigem = 0;
    int v_IdLoteAbate = 0;
    int v_idGTA = 0;  // the target; 0 while none is chosen
    std::function<void()> reabreDias;

    QLabel* lblOrdemCompra;
    QLabel* txtOrdemCompra;
    QGroupBox* gbGTADestino;
    QLineEdit* edtRecebimento;
    ui::SpeedButton* b_recebimento;
    QLabel* txtRecebimento;
    ui::SpeedButton* B_CONFIRMA;

    void FormShow();
    void b_recebimentoClick();
    void edtRecebimentoKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void edtRecebimentoExit();
    void B_CONFIRMAClick();

private:
    void LocalizaPorGTA();
    void LocalizaPorRecebimento();
    [[noreturn]] void naoLocalizado();
    QString joinsDaPesquisa() const;
    bool alvoConfere() const;

    // The edit's text when the target was last found, so that leaving the edit
    // keeps a target the search chose: the typed lookup would refuse one of the
    // origin's own receipt, which the search offers.
    QString textoDoAlvo_;
};
