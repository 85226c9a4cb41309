#pragma once

// The traceability control point of the slaughter line: one station, one
// animal at a time in slaughter order. This unit holds the screen's controls,
// statements and state; the routines live in one file per concern
// (U_PontoControleRastreabilidade1_*.cpp) and all share these members.

#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1_Registros.h"
#include "tracepoint/frame/C_Single_Form.h"
#include "common/NumEdit.h"
#include "tracepoint/frame/U_Rotinas7.h"

#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/serial/com_data_packet.h"
#include "platform/serial/com_port.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <exception>

#include <span>

namespace ui {
class DBGrid;
class Button;
class SpeedButton;
}  // namespace ui
namespace serial {
class ComLed;
}

class QColor;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

class TF_PontoControleRastreabilidade1 : public TCF_Single_Form7 {
    friend struct ControlPointProbe;  // tests and benchmarks reach the screen's state through it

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
    QLabel* lblLeitorDesconectado;  // names a reader whose device is away (gone, or not there yet), while it is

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
    QComboBox* dblkDesclassificacao;  // a ui::CheckComboBox: it shows the ticked motives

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
    ui::DBGrid* cxGrid1DBSequenciasGeradas;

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
    data::Query Q_SequenciasNovas;  // the day's records past the grid's newest
    data::Query Q_ContaSequencias;  // how many records the day has
    data::DataSource ds_SequenciaGerada;
    data::Query Q_Grf;

    double Layout_EXP_GRF() const { return FLayout_EXP_GRF; }
    void SetLayout_EXP_GRF(double valor);

private:
    void CriaControles();
    void CriaBarraFerramentas();
    void CriaConsultas();
    void CriaCamposLote(QWidget* area);
    void CriaCampoBrinco(QWidget* area);
    void CriaMensagens(QWidget* area);
    void CriaCamposCracha(QWidget* area);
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
    void CarregaPerifericos();
    void MostraMetodoIdentificacao();
    void CarregaLegendaIdade();
    void AbrePacotesGrf();
    void CarregaParametros();
    void ReiniciaParametros();
    void LeParametrosEmpresa();
    void CopiaParametrosEmpresa(data::Query& q);
    void LeTipoLeitor();
    void CarregaSiglasRastreabilidade(double idLoteAbate);
    void AjustaLayoutTela();
    void AplicaNaoAlteraClassifPontoAnt();  // the typing and quality row and the form's height
    void AjustaQuadroSequencias();
    void AtualizaSequenciasGeradas();
    void AcrescentaSequenciasGeradas();
    bool AcrescentaSequenciasNovas();
    void AbreLeitorSerial();
    void AbreLeitorRFID();
    void B_PortaClick();
    void btnLeitorRFIDClick();
    void ConfiguraPortaPeloDialogo(serial::ComPort* porta);
    void AvisaLeitorDesconectado();

    // field state machine
    void AcionaAtalho();
    void AcionaAtalhoMantendoCorMensagem();
    bool PainelDoAtalhoOculto() const;
    void AtalhoInicial();
    void AtalhoProximoAnimal();
    void AtalhoClassificacaoCarcaca(bool tipificacao);
    void AtalhoBrinco();
    void AtalhoLote();
    void AtalhoCracha();
    void AtalhoSexo();
    void AtalhoIdade();
    void AtalhoRaca();
    void AtalhoDesclassificacao();
    void AtalhoGenero();
    void AtalhoCarimbo();
    void RecarregaMotivos();
    // The main message, in a colour; without one it keeps the colour it finds.
    void MostraMensagem(const QString& texto, const QColor& cor);
    void MostraMensagem(const QString& texto);
    core::TDateTime DataAbate() const;  // the slaughter date box, at midnight
    bool EhSigla(const QString& brinco) const;  // SB, SB-EX or NR, not an ear tag
    void DesabilitaCampos();
    void AtualizaBotaoConfirma();
    void DestacaAtalho();
    void FechaListas();
    void FormKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void LigaAtalhos();  // binds the form's key-down and every field's handlers
    void LigaBrincoCracha();
    void LigaIdentificadorRFID();
    void LigaDadosAnimal();
    void LigaLookups();
    void LigaDesclassificacao();
    void ArmaCampo(QWidget* painelInterno, QWidget* campo, bool selecionaTudo);
    bool PrecisaBrinco(bool mudaEstado = true);
    void SaiDoCampo(int Key);
    void LimpaCamposAnimal(bool limpaIdadeMeses);
    bool BrincoAnteriorReal() const;
    void MostraLegendasLote();
    void PesquisaIncremental(QComboBox* lookup, data::Query& lista, const char* campoChave,
                             const char* campoPesquisa, QString& pesquisa, QChar& Key);
    void ValidaIdadeGenero();
    void edtBrincoKeyDown(int& Key);
    void edtCrachaKeyDown(int& Key);
    void edtSexoKeyPress(QChar& Key);
    void dblkDesclassificacaoCloseUp();
    // lot choice and slaughter sequence
    void EscolheLoteNaPesquisa();
    void SelecionaLoteEscala();
    void CarregaLoteAbate();
    void Q_LoteAbateAfterOpen();
    void CalculaSequenciaAbate();
    void CriaConsultasLote();
    // A lot row taken by a choice (the search, the schedule) or by the reload of the chosen lot.
    enum class TCargaLote { Escolha, Recarga };
    void CopiaLote(data::Query& lote, TCargaLote carga);
    void LimpaLote();
    data::Query Q_LoteAbateAutomaticoEscala;
    data::Query Q_LoteAbate;
    data::Query Q_SeqLote;
    data::Query Q_SeqGlobal;
    // ear tag and badge
    void LimpaDadosAnimal();
    QString NormalizaBrinco(const QString& leitura);
    void ProcessaBrinco(const QString& brinco);
    void ProcessaCracha(const QString& cracha);
    data::Query Q_Idade;
    void CriaComandosBrinco();
    void AplicaRegistroCurral(const QString& brinco, unsigned geracao);
    // the steps of ProcessaBrinco
    void LeDiaDoLote(const QString& brinco);
    void CarregaIdadeDoDia();
    void AssumeDadosDoDia();
    void VerificaBrincoLido(const QString& brinco, bool sigla);
    void VerificaDiaJaLido();
    void CarregaAnomaliasPreAbate();
    void VerificaBrincoSemDia(const QString& brinco, bool sigla);
    unsigned geracaoBrinco = 0;  // counts ProcessaBrinco calls, so a nested reading is noticed
    data::Query Q_14Digitos;
    data::Query Q_SISBOV;
    data::Query Q_SISBOVLote;
    data::Query Q_VerificaDia;
    data::Query Q_RegistroAbate;
    data::Query Q_Desclassificacao;
    data::Query Q_VerificaDiaCurral;
    data::Query Q_VerificaCracha;
    // disqualification rules and lookups
    void CarregaGeneros();
    void AvaliaDesclassificacaoSexo();
    void AvaliaDesclassificacaoIdade();
    void AvaliaDesclassificacaoRaca();
    void AtualizaTipificacao();
    void AtualizaQualidade();
    void LeGeneroSelecionado();
    void MarcaDesclassificacaoCanaleta();
    void PintaAnomalias();
    void PreparaDesclassificacao();
    void CriaConsultasAnomalias();
    void CriaConsultasIdadeRaca();
    void CriaListasClassificacao();
    void LigaListasClassificacao();
    void CarregaValidacaoAnomalias();
    void CarregaFaixasGta();
    void AtualizaIdadePorCodigo();
    bool SexoExcedeGta(const QString& tipo);
    void LeRacaSelecionada();
    void CarregaLinhaAbate();
    void CarregaGenerosDaIdade(const core::Variant& idIdade, const core::Variant& idEspecieGado);
    void CarregaCarimbos(double idLoteAbate);
    void LeCarimboSelecionado();
    void TrocaCarimbosDoLote();
    void LeTipificacaoSelecionada();
    void LeQualidadeSelecionada();
    void DesmarcaMotivos();
    bool ExisteClassificacaoPesagem(int codigoEmpresa, int idEspecieGado);
    bool SexoConfereGenero(int idEspecieGado, const QString& sexo);
    bool IdadeCadastrada(const QString& codigoIdade);
    // a lookup combo holds its list's rows; its key is the current row's key, Null without one
    static void PreencheLookup(QComboBox* lookup, data::Query& lista, const char* campoChave, const char* campoTexto);
    static void DefineChaveLookup(QComboBox* lookup, const core::Variant& chave);
    static core::Variant ChaveLookup(const QComboBox* lookup);
    static QString TextoLookup(const QComboBox* lookup);
    data::Query Q_MotivoDesclassifica;
    data::Query Q_Gta;
    data::Query Q_FaixaAnimaisAbatidos;
    data::Query Q_ValidaIdadeGenero;
    data::Query Q_LinhaAbate;
    // reader input
    void ComDataPacketPacket(const QString& str);
    void ComDataPacketRFIDPacket(const QString& str);
    void TimerLimpaMensagemTimer();
    void FormKeyPress(QChar& Key);  // the base Enter rule, then the keyboard-wedge capture
    bool CapturaUSBTomaEnter(int& Key);  // at key-down, before any button or field
    void EntregaCapturaUSB();
    void InterpretaLeitura(const QString& leitura);
    // the reader's commands: whole readings first, then prefixes; the first match wins
    struct TComandoLeitura {
        const char* leitura;
        TAtalho estado;
    };
    struct TComandoPrefixo {
        const char* prefixo;
        const char* exceto;                                 // a reading that begins so is no such command
        void (TF_PontoControleRastreabilidade1::*antes)();  // before the field is armed, or none
        TAtalho estado;
        void (TF_PontoControleRastreabilidade1::*depois)(const QString& resto);
    };
    static std::span<const TComandoLeitura> ComandosLeitura();
    static std::span<const TComandoPrefixo> ComandosPrefixo();
    static const TComandoLeitura* AchaComandoLeitura(const QString& leitura);
    static const TComandoPrefixo* AchaComandoPrefixo(const QString& leitura);
    bool InterpretaComando(const QString& leitura);
    void ComandoSexo(const QString& resto);
    void ComandoIdade(const QString& resto);
    void ComandoRaca(const QString& resto);
    void ComandoTipificacao(const QString& resto);
    void ComandoQualidade(const QString& resto);
    void ComandoGenero(const QString& resto);
    void ComandoMotivo(const QString& resto);
    void LeBrincoOuCracha(const QString& leitura);
    void LeBrinco(const QString& brinco);
    void ValidaDigitacao();
    void ProcessaLeituraRFID(const QString& str);
    QString NormalizaTagRFID(const QString& texto);
    bool ValidaTagRFID();
    void LimpaIdentificadorRFID();
    void MarcaMotivoLido(const QString& sigla);
    void PosicionaLookup(QComboBox* lookup, data::Query& lista, const char* coluna, double valor, const char* chave);
    void LigaLeituras();  // binds the screen's key press to the capture
    data::Query Q_VerificaIdentificadorRFIDLote;
    // confirmation
    void btnConfirmaClick();
    void PreparaConfirmacao();
    bool ConfirmaAnimal();
    // Once the session lost its database every statement is refused with one
    // reason: told in red in the main line, as the refused confirmation told it.
    // False while the session works.
    bool AvisaSessaoPerdida();
    void GravaConfirmacao();
    void GravaRegistroConfirmado();
    void RecusaDiaDuplicado();
    void CorrelacionaRegistroConfirmado();
    void ConcluiConfirmacao();
    void RecusaConfirmacao(const QString& mensagem, const QColor& cor, TAtalho estado);
    bool CampoFaltandoParaConfirmar();
    bool AnimalJaConfirmado();
    static QString SequenciaComTresDigitos(const QString& sequencia);
    void InsereRegistroAbate();
    void InsereHistoricoAnomalias();
    void GravaHistoricoAnomalia(const core::Variant& resultado, const QString& motivo, const QString& ponto);
    core::Variant DesclassificaDoDestino(const QString& siglaMotivo);
    void EnviaCorrelacionamentoEcoTrace();
    data::Query Q_InsereRegistro;
    data::Query Q_AuxiliarUpd;
    data::Query Q_Correlacionamento;
    core::Variant vRegistroConfirmado;  // the record committed for the animal on screen
    // labels
    void B_SegundaViaClick();
    void B_UltimaEtiquetaClick();
    void B_ImpressoraClick();
    void B_CarregarGRFClick();
    void Q_GrfBeforeOpen();
    void EmiteEtiquetaIdentificacao();
    void EmiteEtiquetaCouro();
    // What a label prints for, copied when its routine starts: a notice runs a
    // nested event loop in which a queued reading may clear the animal.
    struct TEtiquetaRegistro {
        core::Variant idRegistroAbate;
        core::Variant sequenciaAbate;
        bool lerCracha = false;  // a new record: its badge is read from the row written
        core::Variant cracha;
    };
    // A layout of one label: id, active flag, path, port and the notices for a missing layout and query.
    struct TLayoutEtiqueta {
        core::Variant idLayout;
        core::Variant ativo;
        core::Variant novoLayout;
        QString porta;
        QString avisoSemLayout;
        QString avisoSemSQL;  // with %1 for the layout id
    };
    void PreparaEtiquetas();
    void ImprimeLayoutEtiqueta(const TLayoutEtiqueta& layout, TEtiquetaRegistro& registro);
    void LigaParametrosEtiqueta(TEtiquetaRegistro& registro);
    void ImprimeTextoFixo(double idLayout, const QString& porta, const QString& sqlDados,
                          TEtiquetaRegistro& registro);
    bool MontaColunaLayout(QString& S, const QString& idLayout);
    void ImprimeEtiquetaIdentificacao(TEtiquetaRegistro& registro);
    void ApagaRegistroSemEtiqueta(const TEtiquetaRegistro& registro);
    void ImprimeEtiquetaCouro(TEtiquetaRegistro& registro);
    bool EtiquetaCouroPedida() const;
    bool TomaReimpressaoCouro(TEtiquetaRegistro& registro);
    void FalhaEtiqueta(const TEtiquetaRegistro& registro, const std::exception_ptr& falha);
    void FechaSequenciaAbate();
    TEtiquetaRegistro RegistroDaConsulta(data::Query& q) const;
    void AbreUltimaEtiqueta(core::TDateTime dataAbate);
    bool AbreSegundaVia(core::TDateTime dataAbate);
    void TomaRegistroDaConsulta(TEtiquetaRegistro& registro, data::Query& q) const;
    void EscolheEtiquetasReimpressao();
    data::Query Q_SQL;
    data::Query Q_Campos;
    data::Query Q_UltimaEtiqueta;
    data::Query Q_SegundaVia;
    bool etiquetasPreparadas = false;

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
