#pragma once

// The traceability control point of the slaughter line: one station, one
// animal at a time in slaughter order. This unit holds the screen's controls,
// statements and state; the routines live in one file per concern
// (U_PontoControleRastreabilidade1_*.cpp) and all share these members.

#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1_Registros.h"
#include "tracepoint/frame/C_Single_Form.h"
#include "tracepoint/frame/NumEdit.h"
#include "tracepoint/frame/U_Rotinas7.h"

#include "platform/data/query.h"
#include "platform/serial/com_data_packet.h"
#include "platform/serial/com_port.h"

#include <QPointer>
#include <QString>
#include <QTimer>

namespace ui {
class Button;
class SpeedButton;
}  // namespace ui
namespace serial {
class ComLed;
}

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QWidget;

class TF_PontoControleRastreabilidade1 : public TCF_Single_Form7 {
    friend struct ControlPointProbe;  // tests reach the screen's state through it

public:
    explicit TF_PontoControleRastreabilidade1(QWidget* owner);
    ~TF_PontoControleRastreabilidade1() override;

    // tool bar (B_Sair is the base form's)
    ui::SpeedButton* btnLeitorRFID;
    ui::SpeedButton* SpeedButton1;
    ui::SpeedButton* SpeedButton2;
    ui::SpeedButton* B_UltimaEtiqueta;
    ui::SpeedButton* B_Impressora;
    ui::SpeedButton* B_CarregarGRF;
    serial::ComLed* ComLed1;
    serial::ComLed* ComLedRFID;

    QWidget* pnlPrincipal;

    // lot and slaughter date
    QLabel* pnlAtalhoLote;
    QLabel* pnlLote;
    QLabel* lblDescricaoLote;
    QLabel* lblDescricaoQtd;
    QLabel* lblDescricaoDestino;
    QLabel* pnlDataAbate;
    QDateEdit* edtDataAbate;

    // ear tag and confirmation
    QLabel* pnlAtalhoBrinco;
    QLabel* pnlBrinco;
    QLabel* pnlEdtBrinco;
    QLineEdit* edtBrinco;
    QLabel* pnlAguardandoBrinco;
    QLabel* pnlAtalhoConfirma;
    ui::Button* btnConfirma;

    // messages
    QLabel* pnlMensagem;
    QLabel* lblMensagem;
    QLabel* lblMensagemTecnica;
    QLabel* pnlEtiquetaCouro;

    // badge or label number, RFID tag
    QLabel* pnlAtalhoCracha;
    QLabel* pnlCracha;
    QLabel* lblTopoCracha;
    QLabel* pnlEdtCracha;
    QLineEdit* edtCracha;
    QLabel* pnlAvisoPontoCracha;
    QLabel* pnlIdentificadorRFIDContainer;
    QLabel* pnlEdtIdentificadorRFID;
    QLineEdit* edtIdentificadorRFID;

    // sex, age, slaughter sequence
    QLabel* pnlAtalhoSexo;
    QLabel* pnlSexo;
    QLabel* pnlEdtSexo;
    QLineEdit* edtSexo;
    QPlainTextEdit* mmLegendaSexo;
    QLabel* lblDescricaoIdadeMeses;
    QLabel* pnlAtalhoIdade;
    QLabel* pnlIdade;
    QLabel* pnlEdtIdade;
    QLineEdit* edtIdade;
    QPlainTextEdit* mmLegendaIdade;
    QLabel* pnlSequenciaAbate;
    QLabel* lblDescricaoSeqAbate;
    QLabel* PanelSequenciaAbate;
    TNumEdit* edtSequenciaAbate;

    // breed and manual motives
    QLabel* pnlAtalhoRaca;
    QLabel* pnlRaca;
    QLabel* pnlEdtRaca;
    QComboBox* dblkRaca;
    QLabel* pnlAtalhoDesclassificacao;
    QLabel* pnlDesclassificacao;
    QLabel* pnlEdtDesclassificacao;
    QComboBox* dblkDesclassificacao;

    // genre and receiving stamp (bottom of pnlPrincipal)
    QLabel* pnlGeneroCarimbo;
    QLabel* pnlGeneroContainer;
    QLabel* pnlAtalhoGenero;
    QLabel* pnlGenero;
    QLabel* pnlEdtGenero;
    QComboBox* DBLkGenero;
    QLabel* pnlCarimboContainer;
    QLabel* pnlAtalhoCarimbo;
    QLabel* pnlCarimbo;
    QLabel* pnlEdtCarimbo;
    QComboBox* dblkCarimbo;

    // carcass typing and quality (bottom-most)
    QLabel* pnlTipificacaoQualidade;
    QLabel* pnlAtalhoTipificacao;
    QLabel* pnlTipificacao;
    QLabel* pnlEdtTipificacao;
    QComboBox* DBLkTipificacao;
    QLabel* pnlAtalhoQualidade;
    QLabel* pnlQualidade;
    QLabel* pnlEdtQualidade;
    QComboBox* DBLkQualidade;

    // the day's generated sequences
    QLabel* pnlSequenciaGerada;
    QWidget* cxGrid1;
    QTableView* cxGrid1DBSequenciasGeradas;

    // readers
    serial::ComPort* ComPort;
    serial::ComDataPacket* ComDataPacket;
    serial::ComPort* ComPortRFID;
    serial::ComDataPacket* ComDataPacketRFID;

    QTimer* TimerLimpaMensagem;

    // lookup lists (fetched whole, as the lookups need them)
    data::Query CDS_Raca;
    data::Query CDS_Tipificacao;
    data::Query CDS_Qualidade;
    data::Query CDS_Genero;
    data::Query CDS_Carimbo;
    // statements of the screen
    data::Query Q_MotivoDesclassificacao;
    data::Query Q_TestaMetodo;
    data::Query Q_SiglaRastreabilidade;
    data::Query Q_SequenciaGerada;
    data::Query Q_Grf;

    double Layout_EXP_GRF() const { return FLayout_EXP_GRF; }
    void SetLayout_EXP_GRF(double valor);

private:
    void CriaControles();
    void CriaBarraFerramentas();
    void CriaCamposLoteBrinco(QWidget* area);
    void CriaCamposAnimal(QWidget* area);
    void CriaPaineisInferiores();
    void CriaGradeSequencias();
    void CriaLeitores();
    void GuardaGeometriaProjeto();
    void RestauraGeometriaProjeto();
    void MostraFalhaTecnica(const QString& texto);
    void PosicionaPaineis();
    void DefineTamanho(int largura, int altura);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:

    // life cycle, parameters, layout, sequences, readers
    void FormCreate();
    void FormShow();
    void FormClose();
    void CarregaParametros();
    void CarregaSiglasRastreabilidade(double idLoteAbate);
    void AjustaLayoutTela();
    void AjustaQuadroSequencias();
    void AtualizaSequenciasGeradas();
    void AbreLeitorSerial();
    void AbreLeitorRFID();
    void B_PortaClick();
    void btnLeitorRFIDClick();
    void ConfiguraPortaPeloDialogo(serial::ComPort* porta);

    // field state machine
    void AcionaAtalho();
    // lot choice and slaughter sequence
    // ear tag and badge
    // disqualification rules and lookups
    void CarregaGeneros();
    // reader input
    void ComDataPacketPacket(const QString& str);
    void ComDataPacketRFIDPacket(const QString& str);
    void TimerLimpaMensagemTimer();
    // confirmation
    void btnConfirmaClick();
    // labels
    void B_SegundaViaClick();
    void B_UltimaEtiquetaClick();
    void B_ImpressoraClick();
    void B_CarregarGRFClick();
    void Q_GrfBeforeOpen();

    // State read and written by every routine of the screen.
    TParametros Parametros;
    TSiglaRastreabilidade SiglaRastreabilidade;
    TRegistroAbate RegistroAbate;
    TOperacao operacaoTela;
    QString pesquisaRaca, pesquisaGenero, pesquisaMotivo, pesquisaCarimbo, pesquisaTipificacao, pesquisaQualidade;
    bool segundaVia = false;
    bool ultimaEtiqueta = false;
    QString vDIAOld;
    int vAlturaForm = 0;
    QString vCodigoBarraUSB;
    int LoteCorrelacionamentoEcoTrace = 0;
    TParametrizacaoPeriferico parametroPeriferico;
    bool vImprimiuEtiqueta = false;
    bool vReimprimirEtiquetaCouro = false;
    bool vReimprimirEtiquetaIdentificacao = false;

private:
    double FLayout_EXP_GRF = 0;
    QString vFalhaParametros;  // why the last show ran without its parameters

    // design geometry, so that the layout rules widen from it at every show
    struct Geometria {
        QWidget* controle;
        QRect retangulo;
    };
    std::vector<Geometria> geometriaProjeto;
};

// The screen the export created last; clears itself when that screen is freed.
extern QPointer<TF_PontoControleRastreabilidade1> F_PontoControleRastreabilidade1;
