/*
 * Builds the first traceability control point screen in code and prepares it for each show. The
 * constructor creates the screen's queries on the shared connection, lays out the controls, and
 * records the design geometry of the panels that the layout rules move. It then wires the
 * shortcuts, the serial readers, and the show and close handlers. On each show, FormShow resets
 * and rereads Parametros and the station's peripherals, reopens the lookups, and applies the
 * layout rules. It then feeds the generated-sequences grid, which is reopened whole or extended
 * with only the newer records. Parametros, parametroPeriferico and geometriaProjeto are shared
 * state, so the show steps must run in their set order.
 */
#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1.h"
#include "tracepoint/controlpoint/U_PontoControleRastreabilidade1_Cores.h"

#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"

#include "platform/core/exception.h"
#include "platform/core/format.h"
#include "platform/serial/com_led.h"
#include "platform/ui/button.h"
#include "platform/ui/char_case.h"
#include "platform/ui/check_combo_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/guard.h"
#include "platform/ui/menu.h"
#include "platform/ui/tool_bar.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QResizeEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <tuple>

// Guarded pointer to the screen: QPointer turns null once the form it tracks is destroyed.
QPointer<TF_PontoControleRastreabilidade1> F_PontoControleRastreabilidade1;

using namespace pontocontrole;

namespace {

// Width of the fields column; the grid panel starts at this x and AjustaQuadroSequencias takes it
// as the form's width without the grid.
constexpr int larguraPrincipal = 753;
// Width of the generated-sequences panel, which AjustaQuadroSequencias adds to or removes from the
// form's width.
constexpr int larguraSequencias = 441;
// Fixed height of the genre and stamp row, so the vertical layout never stretches it.
constexpr int alturaGeneroCarimbo = 87;
// Fixed height of the typing and quality row; showing it makes the form 664 + 78 = 742 pixels
// high.
constexpr int alturaTipificacaoQualidade = 78;
constexpr int alturaSemTipificacaoQualidade = 664;  // the form's height while the typing and quality row is hidden

// Font of the screen's helpers: a point size and bold unless told otherwise, so a 14 passed by the
// shortcut squares gives a bold 14-point face.
QFont fonte(int pontos, bool negrito = true) {
    QFont f(QStringLiteral("Sans Serif"));
    f.setPointSize(pontos);
    f.setBold(negrito);
    return f;
}

// A panel as the screen uses them: a raised box with an optional centred caption.
QLabel* painel(QWidget* pai, const char* nome, QRect geometria, const QString& titulo = {},
                const QColor& cor = corBtnFace) {
    // The panel is a QLabel, so it can carry its centred caption without a child label.
    auto* p = new QLabel(pai);
    p->setObjectName(QString::fromLatin1(nome));
    p->setGeometry(geometria);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    p->setAlignment(Qt::AlignCenter);
    p->setText(titulo);
    // The background colour comes through pintaJanela; corBtnFace is the default and the shortcut
    // squares pass corSilver.
    pintaJanela(p, cor);
    return p;
}

// The grey square of a function key; the state machine colours the active one.
QLabel* atalho(QWidget* pai, const char* nome, QRect geometria, const QString& tecla, const QString& dica) {
    // The key text is the panel's own caption, drawn at 14 points by the next line.
    QLabel* p = painel(pai, nome, geometria, tecla, corSilver);
    p->setFont(fonte(14));
    p->setToolTip(dica);
    return p;
}

// A caption label; a null name leaves it unnamed, as with the panels' small headings that no other
// method looks up.
QLabel* rotulo(QWidget* pai, const char* nome, QRect geometria, const QString& texto, int pontos = 10,
               bool negrito = true) {
    auto* l = new QLabel(texto, pai);
    // Only named labels get an object name; the captions built with nullptr keep an empty one.
    if (nome) l->setObjectName(QString::fromLatin1(nome));
    l->setGeometry(geometria);
    l->setFont(fonte(pontos, negrito));
    return l;
}

// A lookup field as the screen lays them out: the key's square, a captioned
// panel, the inner panel the state machine enables and disables, and the list.
struct Atalho { const char* nome; QRect geometria; QString tecla; QString dica; };
// Captioned panel of a lookup field: object name, geometry on the parent and caption text.
struct Painel { const char* nome; QRect geometria; QString titulo; };
// Lista defaults to a plain combo; the disqualification field passes ui::CheckComboBox. The tuple
// order (square, outer panel, inner panel, list) is the order each std::tie at the call sites
// relies on.
template <class Lista = ui::ComboBox>
std::tuple<QLabel*, QLabel*, QLabel*, Lista*> campoLookup(QWidget* pai, const Atalho& a, const Painel& p,
                                                          const char* nomeInterno, const char* nomeLista) {
    QLabel* quadro = atalho(pai, a.nome, a.geometria, a.tecla, a.dica);
    QLabel* externo = painel(pai, p.nome, p.geometria);
    // The caption leaves 8 pixels on each side, so a 310-wide panel gives a 294-wide caption.
    QLabel* legenda = rotulo(externo, nullptr, QRect(8, 3, p.geometria.width() - 16, 16), p.titulo, 9, false);
    // The inner panel keeps 5 pixels at each side of the outer one: a 310-wide panel gives 300.
    const int largura = p.geometria.width() - 10;
    // The inner panel starts under the caption at y 21 and is 44 high; the list sits at y 2 and is
    // 40 high inside it.
    QLabel* interno = painel(externo, nomeInterno, QRect(5, 21, largura, 44));
    interno->setFrameShape(QFrame::NoFrame);
    auto* lista = new Lista(interno);
    lista->setObjectName(QString::fromLatin1(nomeLista));
    lista->setGeometry(0, 2, largura, 40);
    lista->setFont(fonte(14));
    ui::NameByCaption(lista, legenda);
    return {quadro, externo, interno, lista};
}

// Single-line field for typed or read values, 20 points bold unless a size is passed.
QLineEdit* campo(QWidget* pai, const char* nome, QRect geometria, int pontos = 20) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setGeometry(geometria);
    e->setFont(fonte(pontos));
    return e;
}

// A field seen whole at its longest: a fixed-pitch font, made smaller when
// its longest text would not fit at the design size.
void mostraInteiro(QLineEdit* e) {
    // Switches to a fixed-pitch family so every character takes the same advance and one measure
    // covers any text of that length.
    QFont f = e->font();
    f.setFamily(QStringLiteral("Monospace"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    // The style option is filled as the edit fills its own, so the contents rectangle measured
    // below matches what the edit paints.
    QStyleOptionFrame opcao;
    opcao.initFrom(e);
    opcao.rect = e->rect();
    opcao.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, e);
    // the edit keeps 2 pixels each side inside its contents, and a pixel for the cursor
    const int largura = e->style()->subElementRect(QStyle::SE_LineEditContents, &opcao, e).width() - 5;
    // The maximum length must be set before this call: the probe text is that many 'W's, so 15 for
    // the RFID field.
    const QString maisLongo(e->maxLength(), QLatin1Char('W'));
    auto larguraTexto = [&maisLongo](const QFont& fonte) {
        const QFontMetrics m(fonte);
        // Negative side bearings are added so glyphs that overhang the first or last advance still
        // count toward the width.
        return m.horizontalAdvance(maisLongo) + std::max(0, -m.minLeftBearing()) + std::max(0, -m.minRightBearing());
    };
    while (f.pointSize() > 6 && larguraTexto(f) > largura) f.setPointSize(f.pointSize() - 1);
    e->setFont(f);
}

// Every tool-bar button is 95 by 26; the tag is the item's number, and CriaBarraFerramentas hands
// out 0 to 11 with no two the same.
ui::SpeedButton* botao(QWidget* pai, const char* nome, const QString& titulo, const QString& dica, int tag) {
    auto* b = new ui::SpeedButton(QString::fromLatin1(nome), titulo, pai);
    b->setToolTip(dica);
    b->resize(95, 26);
    ui::SetTag(b, tag);
    return b;
}

// The light is bound to its port and is 20 by 26, beside the buttons on the tool bar.
serial::ComLed* led(QWidget* pai, const char* nome, int tag, serial::ComPort* porta) {
    auto* l = new serial::ComLed(pai, QString::fromLatin1(nome));
    l->setToolTip(QStringLiteral("Leitor Ativado"));
    l->resize(20, 26);
    ui::SetTag(l, tag);
    l->SetComPort(porta);
    return l;
}

}  // namespace

// The construction order matters: the controls must exist before their design geometry is
// recorded, and the handlers are wired before FormCreate runs.
TF_PontoControleRastreabilidade1::TF_PontoControleRastreabilidade1(QWidget* owner) : TCF_Single_Form7(owner) {
    setObjectName(QStringLiteral("F_PontoControleRastreabilidade1"));
    setWindowTitle(QStringLiteral("Ponto de Controle da Rastreabilidade #1"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    // This design size is what FormCreate records in vAlturaForm; the layout rules change the size
    // on each show.
    resize(1194, 713);

    // Queries come first, so the grid built in CriaControles binds to a query whose statement is
    // already set.
    CriaConsultas();
    CriaControles();
    // Taken right after the controls are built, before any layout rule has moved or widened a
    // panel.
    GuardaGeometriaProjeto();
    PreparaDesclassificacao();
    LigaAtalhos();

    // F9, F10 and Ctrl+F4 belong to the fields here, not to the inherited popup
    for (ui::MenuItem* item : {Localizar, LimparFiltro, Sair1}) item->SetShortCut(QKeyCombination());

    // FormShow and FormClose run on every show and close, not once; each show rebuilds its state
    // from the database.
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction&) { FormClose(); };
    LigaLeituras();
    PreparaConfirmacao();
    // Runs last, so vAlturaForm records the height given by resize above.
    FormCreate();
}

TF_PontoControleRastreabilidade1::~TF_PontoControleRastreabilidade1() = default;

// The screen's own statements on the data module's connection, then the lot's and the ear tag's.
void TF_PontoControleRastreabilidade1::CriaConsultas() {
    // Each of these twelve statements runs on the data module's single connection.
    for (data::Query* q :
         {&CDS_Raca, &CDS_Tipificacao, &CDS_Qualidade, &CDS_Genero, &CDS_Carimbo, &Q_MotivoDesclassificacao,
          &Q_TestaMetodo, &Q_SiglaRastreabilidade, &Q_SequenciaGerada, &Q_SequenciasNovas, &Q_ContaSequencias, &Q_Grf})
        q->SetConnection(&Global_Library->DBXConnection);

    CDS_Raca.SQL = {"SELECT R.* FROM ZELTA_PEC.RACA R ORDER BY R.DESCRICAO"};
    CDS_Tipificacao.SQL = {"SELECT T.* FROM ZELTA_PEC.TIPIFICACAO_CARCACA T WHERE T.ATIVO = 1 ORDER BY T.DESCRICAO"};
    CDS_Qualidade.SQL = {"SELECT Q.* FROM ZELTA_PEC.QUALIDADE_CARCACA Q ORDER BY Q.DESCRICAO"};
    // Only reasons visible at the gutter and active are listed, with a null ATIVO counted as
    // active; the description is cut to 20 characters for the list.
    Q_MotivoDesclassificacao.SQL = {"SELECT M.SIGLA, SUBSTR(M.DESCRICAO, 1, 20) DESCRICAO ",
                                    "  FROM ZELTA_PEC.MOTIVO_DESCLASSIFICACAO M ",
                                    " WHERE M.VISIB_CALHA = 1 ",
                                    "   AND NVL(M.ATIVO,1) = 1 ",
                                    " ORDER BY M.SIGLA "};
    // Opened in FormShow and closed in FormClose; the statement returns the integration id found
    // by that name.
    Q_TestaMetodo.SQL = {"select id_integracao_api from zelta_mat.integracao_api where nome = 'ECOTRACE'"};
    // The siglas of the destination of the lot whose id is bound to :ID_LOTE_ABATE, found through
    // the subquery on LOTE_ABATE.
    Q_SiglaRastreabilidade.SQL = {"SELECT V.SIGLA, V.IDENTIFICACAO_SIGLA ",
                                  "  FROM ZELTA_PEC.V_SIGLA_IDENT_RASTREABILIDADE V ",
                                  " WHERE V.ID_DESTINO_PROCEDENCIA = (SELECT LA.ID_DESTINO_ABATE ",
                                  "                                     FROM ZELTA_PEC.LOTE_ABATE LA ",
                                  "                                    WHERE LA.ID_LOTE_ABATE = :ID_LOTE_ABATE) "};
    // The first half takes records whose lot has a destination, with the sigla of the record's
    // gutter origin or else the lot's destination; the second takes lots without one, with an
    // empty sigla. Newest id first: AcrescentaSequenciasNovas reads row 0 as the newest record.
    Q_SequenciaGerada.SQL = {
        "SELECT R.ID_REGISTRO_ABATE, R.SEQUENCIA_ABATE, LA.SEQUENCIA NUMERO_LOTE, R.NUMERO_BRINCO, ",
        "       D.SIGLA, I.DESCRICAO IDADE_DESCRICAO, R.SEXO ",
        "  FROM ZELTA_PEC.REGISTRO_ABATE R ",
        "  JOIN ZELTA_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = R.ID_LOTE_ABATE ",
        "  LEFT JOIN ZELTA_PEC.IDADE I ON I.ID_IDADE = R.ID_IDADE ",
        "  LEFT JOIN ZELTA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_CALHA, LA.ID_DESTINO_ABATE) ",
        " WHERE R.DATA_ABATE = :data_abate ",
        "   AND R.CODIGO_EMPRESA = :codigo_empresa ",
        "   AND LA.ID_DESTINO_ABATE IS NOT NULL ",
        "UNION ALL ",
        "SELECT R.ID_REGISTRO_ABATE, R.SEQUENCIA_ABATE, LA.SEQUENCIA NUMERO_LOTE, R.NUMERO_BRINCO, ",
        "       '' SIGLA, I.DESCRICAO IDADE_DESCRICAO, R.SEXO ",
        "  FROM ZELTA_PEC.REGISTRO_ABATE R ",
        "  JOIN ZELTA_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = R.ID_LOTE_ABATE ",
        "  LEFT JOIN ZELTA_PEC.IDADE I ON I.ID_IDADE = R.ID_IDADE ",
        " WHERE R.DATA_ABATE = :data_abate ",
        "   AND R.CODIGO_EMPRESA = :codigo_empresa ",
        "   AND LA.ID_DESTINO_ABATE IS NULL ",
        " ORDER BY ID_REGISTRO_ABATE DESC "};
    // the same, of the records past the grid's newest: both halves take the condition
    Q_SequenciasNovas.SQL = Q_SequenciaGerada.SQL;
    // Each condition line must match the statement's text character for character, since IndexOf
    // looks for that exact line. The new line goes right after each half's destination test: at 9,
    // then at 19 in the list already grown by one.
    for (const char* metade : {"   AND LA.ID_DESTINO_ABATE IS NOT NULL ", "   AND LA.ID_DESTINO_ABATE IS NULL "})
        Q_SequenciasNovas.SQL.Insert(Q_SequenciasNovas.SQL.IndexOf(QString::fromLatin1(metade)) + 1,
                                     QStringLiteral("   AND R.ID_REGISTRO_ABATE > :ultimo_registro "));
    // Counts the day's records of the company, with the same parameters the grid uses, so the
    // grid's row count can be checked against it.
    Q_ContaSequencias.SQL = {"SELECT COUNT(*) QTDE ", "  FROM ZELTA_PEC.REGISTRO_ABATE R ",
                             " WHERE R.DATA_ABATE = :data_abate ", "   AND R.CODIGO_EMPRESA = :codigo_empresa "};
    // The GRF packages linked to the layout bound to :ID_LAYOUT_EXP.
    Q_Grf.SQL = {"SELECT EXG.ID_PACOTE_GRF ",
                 "  FROM ZELTA_VEN.LAYOUT_EXP_GRF EXG ",
                 "  JOIN ZELTA_PCP.PACOTE_GRF GRF ON GRF.ID_PACOTE_GRF = EXG.ID_PACOTE_GRF ",
                 " WHERE EXG.ID_LAYOUT_EXP = :ID_LAYOUT_EXP "};
    // Each open, as in AbrePacotesGrf, first runs Q_GrfBeforeOpen.
    Q_Grf.BeforeOpen = [this](data::Query&) { Q_GrfBeforeOpen(); };
    // The lot's and the ear tag's statements are set after the shared ones.
    CriaConsultasLote();
    CriaComandosBrinco();
}

// Holds the identification layout id as read by CopiaParametrosEmpresa.
void TF_PontoControleRastreabilidade1::SetLayout_EXP_GRF(double valor) {
    FLayout_EXP_GRF = valor;
}

// ---------------------------------------------------------------------------
// Controls

void TF_PontoControleRastreabilidade1::CriaControles() {
    // The ports come first: the tool bar's lights take them and connect to their lostChanged
    // signal.
    CriaLeitores();
    CriaBarraFerramentas();

    pnlPrincipal = new QWidget(this);
    pnlPrincipal->setObjectName(QStringLiteral("pnlPrincipal"));
    pintaJanela(pnlPrincipal, corBtnFace);
    // A child of the form, not of pnlPrincipal: PosicionaPaineis places it at the fields' right.
    pnlSequenciaGerada = painel(this, "pnlSequenciaGerada", QRect(), {}, corBtnFace);

    // the fields sit in a fixed area at the top; genre/stamp and typing/quality
    // stack from the bottom, skipping whichever is hidden
    auto* coluna = new QVBoxLayout(pnlPrincipal);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    auto* area = new QWidget(pnlPrincipal);
    area->setFixedSize(larguraPrincipal, 540);
    coluna->addWidget(area);
    coluna->addStretch(1);
    CriaCamposLote(area);
    CriaCampoBrinco(area);
    CriaMensagens(area);
    CriaCamposCracha(area);
    CriaCamposAnimal(area);
    // The lower panels need pnlPrincipal as their parent, and adding them in this order puts
    // typing and quality at the very bottom.
    CriaPaineisInferiores();
    coluna->addWidget(pnlGeneroCarimbo);
    coluna->addWidget(pnlTipificacaoQualidade);

    CriaGradeSequencias();
    // Needs the tool bar's height, which the inherited form already has.
    PosicionaPaineis();
}

// Below the tool bar: the fields at the left, the grid panel at their right;
// the form's width and height follow the layout rules, the panels follow the form.
void TF_PontoControleRastreabilidade1::PosicionaPaineis() {
    // The panels start under the tool bar and fill the rest of the form's height.
    const int topo = Panel_ToolBar->height();
    // Clamped at zero so a form shorter than its tool bar gives empty panels, not a negative
    // height; a 742-pixel form under a 40-pixel bar gives 702.
    const int altura = std::max(0, height() - topo);
    pnlPrincipal->setGeometry(0, topo, larguraPrincipal, altura);
    pnlSequenciaGerada->setGeometry(larguraPrincipal, topo, larguraSequencias, altura);
}

// The base class handles the event first, and every resize, including those made by DefineTamanho,
// moves the panels with it.
void TF_PontoControleRastreabilidade1::resizeEvent(QResizeEvent* event) {
    TCF_Single_Form7::resizeEvent(event);
    PosicionaPaineis();
}

void TF_PontoControleRastreabilidade1::CriaBarraFerramentas() {
    // Tags 1 to 6 go to the screen's own buttons; exit is 0, the inherited separators 7 and 8, the
    // lights 9 and 10, and the warning label 11.
    btnLeitorRFID = botao(ToolBar1, "btnLeitorRFID", QStringLiteral("Leitor RFID"),
                          QStringLiteral("Leitor de Código de Barras"), 1);
    SpeedButton1 = botao(ToolBar1, "SpeedButton1", QStringLiteral("Leitor CodBar"),
                         QStringLiteral("Leitor de Código de Barras"), 2);
    SpeedButton2 = botao(ToolBar1, "SpeedButton2", QStringLiteral("Segunda Via"),
                         QStringLiteral("Emitir segunda Via"), 3);
    B_UltimaEtiqueta = botao(ToolBar1, "B_UltimaEtiqueta", QStringLiteral("Ultima Etiqueta"),
                             QStringLiteral("Emitir Última Etiqueta"), 4);
    B_Impressora = botao(ToolBar1, "B_Impressora", QStringLiteral("Impressora"),
                         QStringLiteral("Configurar Impressora"), 5);
    B_CarregarGRF = botao(ToolBar1, "B_CarregarGRF", QStringLiteral("Carregar GRF"),
                          QStringLiteral("Carregar Arquivos GRF"), 6);
    B_Sair->setText(QStringLiteral("Sair"));
    ui::SetTag(B_Sair, 0);
    // the inherited separators go between the buttons and the readers' lights
    ui::SetTag(Template_Separator1, 7);
    ui::SetTag(Panel_Separator_1, 8);

    ComLed1 = led(ToolBar1, "ComLed1", 9, ComPort);
    ComLedRFID = led(ToolBar1, "ComLedRFID", 10, ComPortRFID);
    // 420 wide and word-wrapped, so the warnings for both readers fit as two lines beside the
    // lights.
    lblLeitorDesconectado = new QLabel(ToolBar1);
    lblLeitorDesconectado->setObjectName(QStringLiteral("lblLeitorDesconectado"));
    lblLeitorDesconectado->resize(420, 26);
    lblLeitorDesconectado->setWordWrap(true);
    pintaFonte(lblLeitorDesconectado, Qt::red);
    QFont negrito = lblLeitorDesconectado->font();
    negrito.setBold(true);
    lblLeitorDesconectado->setFont(negrito);
    ui::SetTag(lblLeitorDesconectado, 11);
    // A change in either port rewrites the whole label, because AvisaLeitorDesconectado checks
    // both readers each time.
    for (serial::ComPort* porta : {ComPort, ComPortRFID})
        QObject::connect(porta, &serial::ComPort::lostChanged, this, [this] { AvisaLeitorDesconectado(); });

    btnLeitorRFID->OnClick = [this] { btnLeitorRFIDClick(); };
    SpeedButton1->OnClick = [this] { B_PortaClick(); };
    SpeedButton2->OnClick = [this] { B_SegundaViaClick(); };
    B_UltimaEtiqueta->OnClick = [this] { B_UltimaEtiquetaClick(); };
    B_Impressora->OnClick = [this] { B_ImpressoraClick(); };
    B_CarregarGRF->OnClick = [this] { B_CarregarGRFClick(); };
}

// Lot shortcut, lot panel and slaughter date across the top of the fields area.
void TF_PontoControleRastreabilidade1::CriaCamposLote(QWidget* area) {
    pnlAtalhoLote = atalho(area, "pnlAtalhoLote", QRect(5, 5, 45, 60), QStringLiteral("F3"),
                           QStringLiteral("Escolha o Lote"));
    pnlLote = painel(area, "pnlLote", QRect(55, 5, 450, 60));
    rotulo(pnlLote, nullptr, QRect(8, 3, 120, 16), QStringLiteral("Seq. Lote"), 9, false);
    rotulo(pnlLote, nullptr, QRect(140, 3, 150, 16), QStringLiteral("Quantidade"), 9, false);
    rotulo(pnlLote, nullptr, QRect(300, 3, 140, 16), QStringLiteral("Habilitação"), 9, false);
    // The lot's sequence, quantity and destination start as "?" at 20 points.
    lblDescricaoLote = rotulo(pnlLote, "lblDescricaoLote", QRect(8, 20, 125, 36), QStringLiteral("?"), 20);
    lblDescricaoQtd = rotulo(pnlLote, "lblDescricaoQtd", QRect(140, 20, 155, 36), QStringLiteral("?"), 20);
    lblDescricaoDestino = rotulo(pnlLote, "lblDescricaoDestino", QRect(300, 20, 145, 36), QStringLiteral("?"), 20);

    pnlDataAbate = painel(area, "pnlDataAbate", QRect(510, 5, 238, 60));
    QLabel* legenda = rotulo(pnlDataAbate, nullptr, QRect(8, 3, 150, 16), QStringLiteral("Data Abate"), 9, false);
    edtDataAbate = new QDateEdit(pnlDataAbate);
    edtDataAbate->setObjectName(QStringLiteral("edtDataAbate"));
    edtDataAbate->setGeometry(8, 20, 222, 34);
    edtDataAbate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtDataAbate->setFont(fonte(16));
    edtDataAbate->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The date is read-only and shows no spin buttons: FormShow fills it from the server's date,
    // and DataAbate reads it back for the queries.
    edtDataAbate->setEnabled(false);
    ui::NameByCaption(edtDataAbate, legenda);
}

// The ear tag and, at its right, the confirmation.
void TF_PontoControleRastreabilidade1::CriaCampoBrinco(QWidget* area) {
    pnlAtalhoBrinco = atalho(area, "pnlAtalhoBrinco", QRect(5, 70, 45, 60), QStringLiteral("F2"),
                             QStringLiteral("Informa o Brinco"));
    pnlBrinco = painel(area, "pnlBrinco", QRect(55, 70, 500, 60));
    QLabel* legenda = rotulo(pnlBrinco, nullptr, QRect(8, 3, 150, 16), QStringLiteral("Brinco"), 9, false);
    // The edit's holder and the waiting notice share one rectangle, so the notice covers the edit
    // while it is shown; it starts hidden.
    pnlEdtBrinco = painel(pnlBrinco, "pnlEdtBrinco", QRect(5, 19, 490, 38));
    pnlEdtBrinco->setFrameShape(QFrame::NoFrame);
    edtBrinco = campo(pnlEdtBrinco, "edtBrinco", QRect(0, 0, 490, 38));
    // Upper case is set on the ear tag before it is named by its caption.
    ui::SetUpperCase(edtBrinco);
    ui::NameByCaption(edtBrinco, legenda);
    pnlAguardandoBrinco = painel(pnlBrinco, "pnlAguardandoBrinco", QRect(5, 19, 490, 38),
                                 QStringLiteral("Aguardando Leitura de Brinco ..."));
    pnlAguardandoBrinco->setFont(fonte(14));
    pnlAguardandoBrinco->hide();

    // The confirmation key square has no hint; the button starts disabled until the fields allow a
    // confirmation.
    pnlAtalhoConfirma = atalho(area, "pnlAtalhoConfirma", QRect(560, 70, 45, 60), QStringLiteral("F12"), {});
    btnConfirma = new ui::Button(QStringLiteral("btnConfirma"), QStringLiteral("Confirma"), area);
    btnConfirma->setGeometry(610, 70, 138, 60);
    btnConfirma->setFont(fonte(16));
    btnConfirma->setEnabled(false);
    btnConfirma->OnClick = [this] { btnConfirmaClick(); };
}

// The badge or label number and, at its right, the RFID tag.
void TF_PontoControleRastreabilidade1::CriaCamposCracha(QWidget* area) {
    pnlAtalhoCracha = atalho(area, "pnlAtalhoCracha", QRect(5, 245, 45, 60), QStringLiteral("F4"),
                             QStringLiteral("Ler Crachá"));
    pnlCracha = painel(area, "pnlCracha", QRect(55, 245, 560, 60));
    lblTopoCracha = rotulo(pnlCracha, "lblTopoCracha", QRect(8, 3, 200, 16), QStringLiteral("Crachá"), 9, false);
    pnlEdtCracha = painel(pnlCracha, "pnlEdtCracha", QRect(5, 19, 300, 38));
    pnlEdtCracha->setFrameShape(QFrame::NoFrame);
    edtCracha = campo(pnlEdtCracha, "edtCracha", QRect(0, 0, 300, 38));
    ui::NameByCaption(edtCracha, lblTopoCracha);
    // Sits beside the 300-wide badge edit and starts hidden, as the next line says.
    pnlAvisoPontoCracha = painel(pnlCracha, "pnlAvisoPontoCracha", QRect(310, 19, 245, 38),
                                 QStringLiteral("Exec no Ponto de Ctrl #2"));
    pnlAvisoPontoCracha->setFont(fonte(12));
    pnlAvisoPontoCracha->hide();  // only for a company whose badge is read at point 2

    // The RFID column is 128 wide; when the second reader is off, AjustaLayoutTela hides it and
    // widens the badge panel by those 128 pixels.
    pnlIdentificadorRFIDContainer = painel(area, "pnlIdentificadorRFIDContainer", QRect(620, 245, 128, 60));
    QLabel* legenda = rotulo(pnlIdentificadorRFIDContainer, nullptr, QRect(5, 3, 120, 16),
                             QStringLiteral("Identificador RFID"), 8, false);
    pnlEdtIdentificadorRFID = painel(pnlIdentificadorRFIDContainer, "pnlEdtIdentificadorRFID", QRect(3, 19, 122, 38));
    pnlEdtIdentificadorRFID->setFrameShape(QFrame::NoFrame);
    // Starts at 9 points; mostraInteiro may shrink it so 15 characters show whole.
    edtIdentificadorRFID = campo(pnlEdtIdentificadorRFID, "edtIdentificadorRFID", QRect(0, 0, 122, 38), 9);
    // Read-only: the tag comes from the RFID reader, not from typing.
    edtIdentificadorRFID->setReadOnly(true);
    // The length must be set before mostraInteiro, which sizes the font to this many characters.
    edtIdentificadorRFID->setMaxLength(15);
    ui::SetUpperCase(edtIdentificadorRFID);
    mostraInteiro(edtIdentificadorRFID);
    ui::NameByCaption(edtIdentificadorRFID, legenda);
}

// The main message over the technical line. The technical line spans the
// panel (less the leather-label notice while that is shown), holds two lines
// of the confirmation's failures or one of the age prompts, and starts at its
// top: a longer text loses its end, never its start.
void TF_PontoControleRastreabilidade1::CriaMensagens(QWidget* area) {
    pnlMensagem = painel(area, "pnlMensagem", QRect(5, 135, 743, 105), {}, corCinza);
    lblMensagem = rotulo(pnlMensagem, "lblMensagem", {}, {}, 18);
    lblMensagem->setWordWrap(true);
    lblMensagem->setAlignment(Qt::AlignCenter);
    pintaJanela(lblMensagem, corCinza, Qt::white);
    // Both labels draw no background of their own, so the panel's grey shows behind the white
    // text.
    lblMensagem->setAutoFillBackground(false);
    lblMensagemTecnica = rotulo(pnlMensagem, "lblMensagemTecnica", {}, {}, 9, false);
    lblMensagemTecnica->setWordWrap(true);
    lblMensagemTecnica->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Two lines at 11-point spacing plus 2 pixels, more than two lines of the label's 9-point font
    // need, so the second line is never cut.
    lblMensagemTecnica->setFixedHeight(2 * QFontMetrics(fonte(11, false)).lineSpacing() + 2);
    pintaJanela(lblMensagemTecnica, corCinza, Qt::white);
    lblMensagemTecnica->setAutoFillBackground(false);
    // Yellow notice, fixed at 205 by 26 and hidden at first; while hidden, the layout gives its
    // width to the technical line.
    pnlEtiquetaCouro = painel(pnlMensagem, "pnlEtiquetaCouro", QRect(0, 0, 205, 26),
                              QStringLiteral("Impressão Etiqueta Couro Ativa"), QColor(255, 255, 0));
    pnlEtiquetaCouro->setFixedSize(205, 26);
    pnlEtiquetaCouro->setFont(fonte(8));
    pnlEtiquetaCouro->hide();

    auto* linhas = new QVBoxLayout(pnlMensagem);
    linhas->setContentsMargins(8, 2, 8, 2);
    linhas->setSpacing(0);
    // Stretch 1: the main message takes whatever height the technical line leaves.
    linhas->addWidget(lblMensagem, 1);
    auto* rodape = new QHBoxLayout;
    rodape->setSpacing(4);
    rodape->addWidget(lblMensagemTecnica, 1);
    rodape->addWidget(pnlEtiquetaCouro, 0, Qt::AlignBottom);
    linhas->addLayout(rodape);
}

void TF_PontoControleRastreabilidade1::CriaCamposAnimal(QWidget* area) {
    pnlAtalhoSexo = atalho(area, "pnlAtalhoSexo", QRect(5, 310, 45, 60), QStringLiteral("F5"),
                           QStringLiteral("Informar Sexo"));
    pnlSexo = painel(area, "pnlSexo", QRect(55, 310, 160, 150));
    QLabel* legendaSexo = rotulo(pnlSexo, nullptr, QRect(8, 3, 140, 16), QStringLiteral("Sexo"), 9, false);
    pnlEdtSexo = painel(pnlSexo, "pnlEdtSexo", QRect(5, 19, 60, 38));
    pnlEdtSexo->setFrameShape(QFrame::NoFrame);
    edtSexo = campo(pnlEdtSexo, "edtSexo", QRect(0, 0, 60, 38));
    // One character, M or F as the legend below lists them.
    edtSexo->setMaxLength(1);
    ui::NameByCaption(edtSexo, legendaSexo);
    mmLegendaSexo = new QPlainTextEdit(pnlSexo);
    mmLegendaSexo->setObjectName(QStringLiteral("mmLegendaSexo"));
    mmLegendaSexo->setGeometry(5, 62, 150, 83);
    mmLegendaSexo->setReadOnly(true);
    mmLegendaSexo->setFocusPolicy(Qt::NoFocus);
    mmLegendaSexo->setFont(fonte(10));
    mmLegendaSexo->setPlainText(QStringLiteral("M - Macho\nF - Fêmea"));

    pnlAtalhoIdade = atalho(area, "pnlAtalhoIdade", QRect(220, 310, 45, 60), QStringLiteral("F6"),
                            QStringLiteral("Informar a Idade"));
    pnlIdade = painel(area, "pnlIdade", QRect(270, 310, 300, 150));
    QLabel* legendaIdade = rotulo(pnlIdade, nullptr, QRect(8, 3, 80, 16), QStringLiteral("Idade"), 9, false);
    pnlEdtIdade = painel(pnlIdade, "pnlEdtIdade", QRect(5, 19, 80, 38));
    pnlEdtIdade->setFrameShape(QFrame::NoFrame);
    edtIdade = campo(pnlEdtIdade, "edtIdade", QRect(0, 0, 80, 38));
    ui::NameByCaption(edtIdade, legendaIdade);
    rotulo(pnlIdade, nullptr, QRect(92, 3, 100, 16), QStringLiteral("Idade Meses"), 9, false);
    // The age in months beside the typed age code.
    lblDescricaoIdadeMeses = rotulo(pnlIdade, "lblDescricaoIdadeMeses", QRect(92, 19, 100, 38), {}, 18);
    mmLegendaIdade = new QPlainTextEdit(pnlIdade);
    mmLegendaIdade->setObjectName(QStringLiteral("mmLegendaIdade"));
    mmLegendaIdade->setGeometry(5, 62, 290, 83);
    mmLegendaIdade->setReadOnly(true);
    mmLegendaIdade->setFocusPolicy(Qt::NoFocus);
    // Filled on each show by CarregaLegendaIdade.
    mmLegendaIdade->setFont(fonte(9, false));

    pnlSequenciaAbate = painel(area, "pnlSequenciaAbate", QRect(575, 310, 173, 150));
    QLabel* legendaSequencia =
        rotulo(pnlSequenciaAbate, nullptr, QRect(8, 3, 150, 16), QStringLiteral("Seq. Abate"), 9, false);
    lblDescricaoSeqAbate = rotulo(pnlSequenciaAbate, "lblDescricaoSeqAbate", QRect(8, 19, 157, 50), {}, 26);
    lblDescricaoSeqAbate->setAlignment(Qt::AlignCenter);
    // The box for typing a sequence starts hidden; FormShow hides it again on each show.
    PanelSequenciaAbate = painel(pnlSequenciaAbate, "PanelSequenciaAbate", QRect(5, 80, 163, 60));
    edtSequenciaAbate = new TNumEdit(PanelSequenciaAbate);
    edtSequenciaAbate->setObjectName(QStringLiteral("edtSequenciaAbate"));
    edtSequenciaAbate->setGeometry(5, 10, 153, 40);
    edtSequenciaAbate->setFont(fonte(16));
    // Whole numbers only, shown with a thousands separator.
    edtSequenciaAbate->SetDecimals(0);
    edtSequenciaAbate->SetShowSeparator(true);
    ui::NameByCaption(edtSequenciaAbate, legendaSequencia);
    PanelSequenciaAbate->hide();

    std::tie(pnlAtalhoRaca, pnlRaca, pnlEdtRaca, dblkRaca) =
        campoLookup(area, {"pnlAtalhoRaca", QRect(5, 465, 45, 70), QStringLiteral("F7"), QStringLiteral("Informar a Raça")},
                    {"pnlRaca", QRect(55, 465, 310, 70), QStringLiteral("Raça")}, "pnlEdtRaca", "dblkRaca");

    // The check combo lets several disqualification reasons be ticked at once; at most six show
    // before the list scrolls.
    std::tie(pnlAtalhoDesclassificacao, pnlDesclassificacao, pnlEdtDesclassificacao, dblkDesclassificacao) =
        campoLookup<ui::CheckComboBox>(area, {"pnlAtalhoDesclassificacao", QRect(370, 465, 45, 70), QStringLiteral("F8"), QStringLiteral("Desclassificação Manual")},
                    {"pnlDesclassificacao", QRect(420, 465, 328, 70), QStringLiteral("Desclassificação")}, "pnlEdtDesclassificacao", "dblkDesclassificacao");
    dblkDesclassificacao->setMaxVisibleItems(6);
}

void TF_PontoControleRastreabilidade1::CriaPaineisInferiores() {
    // genre and stamp side by side; the layout rules may hide one of them and
    // widen the other over its room
    pnlGeneroCarimbo = painel(pnlPrincipal, "pnlGeneroCarimbo", QRect(0, 0, larguraPrincipal, alturaGeneroCarimbo));
    pnlGeneroCarimbo->setFrameShape(QFrame::NoFrame);
    // A fixed height keeps the vertical layout from stretching the row.
    pnlGeneroCarimbo->setFixedHeight(alturaGeneroCarimbo);

    // The two containers sit at x 0 and 375 with widths 370 and 373; AjustaLayoutTela may hide one
    // and widen the other.
    pnlGeneroContainer = painel(pnlGeneroCarimbo, "pnlGeneroContainer", QRect(0, 5, 370, 77));
    pnlGeneroContainer->setFrameShape(QFrame::NoFrame);
    std::tie(pnlAtalhoGenero, pnlGenero, pnlEdtGenero, DBLkGenero) =
        campoLookup(pnlGeneroContainer, {"pnlAtalhoGenero", QRect(5, 2, 45, 70), QStringLiteral("F9"), QStringLiteral("Informar o Gênero")},
                    {"pnlGenero", QRect(55, 2, 310, 70), QStringLiteral("Gênero")}, "pnlEdtGenero", "DBLkGenero");

    pnlCarimboContainer = painel(pnlGeneroCarimbo, "pnlCarimboContainer", QRect(375, 5, 373, 77));
    pnlCarimboContainer->setFrameShape(QFrame::NoFrame);
    std::tie(pnlAtalhoCarimbo, pnlCarimbo, pnlEdtCarimbo, dblkCarimbo) =
        campoLookup(pnlCarimboContainer, {"pnlAtalhoCarimbo", QRect(0, 2, 45, 70), QStringLiteral("F10"), QStringLiteral("Informar o Carimbo")},
                    {"pnlCarimbo", QRect(50, 2, 313, 70), QStringLiteral("Carimbo")}, "pnlEdtCarimbo", "dblkCarimbo");

    // Typing uses F1 and quality F11; AplicaNaoAlteraClassifPontoAnt shows or hides this row.
    pnlTipificacaoQualidade =
        painel(pnlPrincipal, "pnlTipificacaoQualidade", QRect(0, 0, larguraPrincipal, alturaTipificacaoQualidade));
    pnlTipificacaoQualidade->setFrameShape(QFrame::NoFrame);
    pnlTipificacaoQualidade->setFixedHeight(alturaTipificacaoQualidade);
    std::tie(pnlAtalhoTipificacao, pnlTipificacao, pnlEdtTipificacao, DBLkTipificacao) =
        campoLookup(pnlTipificacaoQualidade, {"pnlAtalhoTipificacao", QRect(5, 3, 45, 70), QStringLiteral("F1"), QStringLiteral("Informar o Tipificação")},
                    {"pnlTipificacao", QRect(55, 3, 310, 70), QStringLiteral("Tipificação")}, "pnlEdtTipificacao", "DBLkTipificacao");
    std::tie(pnlAtalhoQualidade, pnlQualidade, pnlEdtQualidade, DBLkQualidade) =
        campoLookup(pnlTipificacaoQualidade, {"pnlAtalhoQualidade", QRect(375, 3, 45, 70), QStringLiteral("F11"), QStringLiteral("Informar a Qualidade")},
                    {"pnlQualidade", QRect(425, 3, 323, 70), QStringLiteral("Qualidade")}, "pnlEdtQualidade", "DBLkQualidade");
}

void TF_PontoControleRastreabilidade1::CriaGradeSequencias() {
    // The grid's width is fixed, so the form's width set by AjustaQuadroSequencias is the fields'
    // width plus 441.
    pnlSequenciaGerada->setFixedWidth(larguraSequencias);
    auto* coluna = new QVBoxLayout(pnlSequenciaGerada);
    coluna->setContentsMargins(4, 4, 4, 4);
    cxGrid1 = new QWidget(pnlSequenciaGerada);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    coluna->addWidget(cxGrid1);
    auto* grade = new QVBoxLayout(cxGrid1);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->setSpacing(0);
    auto* banda = new QLabel(QStringLiteral("Sequências Geradas"), cxGrid1);
    banda->setAlignment(Qt::AlignCenter);
    banda->setFrameShape(QFrame::Panel);
    banda->setFrameShadow(QFrame::Raised);
    banda->setFont(fonte(10));
    grade->addWidget(banda);
    cxGrid1DBSequenciasGeradas = new ui::DBGrid(QStringLiteral("cxGrid1DBSequenciasGeradas"), cxGrid1);
    // Each pair is a field name and a column title; the titles are read as UTF-8 so "Habilitação"
    // keeps its accent.
    for (const auto& [titulo, campo] : {std::pair{"Seq.", "SEQUENCIA_ABATE"}, {"Lote", "NUMERO_LOTE"},
                                        {"Brinco", "NUMERO_BRINCO"}, {"Habilitação", "SIGLA"},
                                        {"Idade", "IDADE_DESCRICAO"}, {"Sexo", "SEXO"}})
        cxGrid1DBSequenciasGeradas->AddColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo));
    cxGrid1DBSequenciasGeradas->SetReadOnly(true);
    // The grid shows Q_SequenciaGerada through this data source, so each reopen or row insert in
    // the query shows in the grid.
    ds_SequenciaGerada.SetDataSet(&Q_SequenciaGerada);
    cxGrid1DBSequenciasGeradas->SetDataSource(&ds_SequenciaGerada);
    cxGrid1DBSequenciasGeradas->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1DBSequenciasGeradas->setSelectionMode(QAbstractItemView::SingleSelection);
    // The grid never takes the focus from the fields the readers and keys fill.
    cxGrid1DBSequenciasGeradas->setFocusPolicy(Qt::NoFocus);
    // fitted to the width: the ear tag takes what the short columns leave
    QHeaderView* colunas = cxGrid1DBSequenciasGeradas->horizontalHeader();
    colunas->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Column 2 is the ear tag (Seq., Lote, Brinco), which takes the width the fitted columns
    // leave.
    colunas->setSectionResizeMode(2, QHeaderView::Stretch);
    cxGrid1DBSequenciasGeradas->setWordWrap(false);
    cxGrid1DBSequenciasGeradas->setTextElideMode(Qt::ElideRight);
    cxGrid1DBSequenciasGeradas->verticalHeader()->hide();
    // No row headers, and 22-pixel rows.
    cxGrid1DBSequenciasGeradas->verticalHeader()->setDefaultSectionSize(22);
    grade->addWidget(cxGrid1DBSequenciasGeradas, 1);
}

void TF_PontoControleRastreabilidade1::CriaLeitores() {
    // design settings of both ports: COM1, 9600 8N1, no flow control, DTR and RTS off
    ComPort = new serial::ComPort(this, QStringLiteral("ComPort"));
    ComPortRFID = new serial::ComPort(this, QStringLiteral("ComPortRFID"));
    ComDataPacket = new serial::ComDataPacket(this, QStringLiteral("ComDataPacket"));
    ComDataPacketRFID = new serial::ComDataPacket(this, QStringLiteral("ComDataPacketRFID"));
    ComDataPacket->SetComPort(ComPort);
    ComDataPacketRFID->SetComPort(ComPortRFID);
    // Each reader's complete packet goes to its own handler.
    ComDataPacket->OnPacket = [this](const QString& s) { ComDataPacketPacket(s); };
    ComDataPacketRFID->OnPacket = [this](const QString& s) { ComDataPacketRFIDPacket(s); };

    // A single 2-second shot: each start clears the message once, and another start before it
    // fires restarts the count.
    TimerLimpaMensagem = new QTimer(this);
    TimerLimpaMensagem->setObjectName(QStringLiteral("TimerLimpaMensagem"));
    TimerLimpaMensagem->setInterval(2000);
    TimerLimpaMensagem->setSingleShot(true);
    // The handler runs inside ui::Guard.
    QObject::connect(TimerLimpaMensagem, &QTimer::timeout, this,
                     [this] { ui::Guard([this] { TimerLimpaMensagemTimer(); }); });
}

// The layout rules widen and move panels by fixed amounts; they start from
// the design geometry every time, so a second show cannot widen them again.
void TF_PontoControleRastreabilidade1::GuardaGeometriaProjeto() {
    // Cleared so a second call does not keep two entries for the same widget.
    geometriaProjeto.clear();
    // These eleven widgets are the ones AjustaLayoutTela moves or widens; any widget a new rule
    // moves must be added here, or a second show widens it again.
    for (QWidget* w : std::initializer_list<QWidget*>{
             pnlGenero, pnlEdtGenero, DBLkGenero, pnlGeneroContainer, pnlCarimboContainer, pnlAtalhoCarimbo,
             pnlCarimbo, pnlEdtCarimbo, dblkCarimbo, pnlCracha, pnlAvisoPontoCracha})
        geometriaProjeto.push_back({w, w->geometry()});
}

void TF_PontoControleRastreabilidade1::RestauraGeometriaProjeto() {
    // Puts each recorded widget back on its design rectangle before the rules run.
    for (const auto& g : geometriaProjeto) g.controle->setGeometry(g.retangulo);
}

// A form with a fixed border is pinned to its size once shown; the layout
// rules still change it.
void TF_PontoControleRastreabilidade1::DefineTamanho(int largura, int altura) {
    // Equal minimum and maximum sizes mean the size is fixed. A plain resize would be held at the
    // old size, so setFixedSize moves both limits, and resize is used otherwise.
    if (minimumSize() == maximumSize())
        setFixedSize(largura, altura);
    else
        resize(largura, altura);
}

// Writes on the technical line under the main message, with a fixed prefix.
void TF_PontoControleRastreabilidade1::MostraFalhaTecnica(const QString& texto) {
    lblMensagemTecnica->setText(QStringLiteral("Mensagem Técnica: ") + texto);
}

// ---------------------------------------------------------------------------
// Life cycle

void TF_PontoControleRastreabilidade1::FormCreate() {
    // The inherited setup runs first, then this screen's fields.
    TCF_Single_Form7::FormCreate();
    vDIAOld.clear();
    // The height right after the constructor's resize, before any layout rule changes it.
    vAlturaForm = height();
    LoteCorrelacionamentoEcoTrace = 0;
}

void TF_PontoControleRastreabilidade1::FormShow() {
    // The buffer of a USB bar-code read starts empty on each show.
    vCodigoBarraUSB.clear();
    // Opened first; if a later step closes it, it is opened again below.
    Q_TestaMetodo.Open();

    // The slaughter day comes from the server's date, not the station's clock.
    edtDataAbate->setDate(core::fromTDateTime(DataServidor()).date());

    segundaVia = false;
    ultimaEtiqueta = false;
    ui::SetVisible(PanelSequenciaAbate, false);

    // Parameters are read before every step below that tests them.
    CarregaParametros();

    // The printer button shows only under identification method "E" with the badge read at point
    // 1.
    ui::SetVisible(B_Impressora, Parametros.metodoIdentificaAnimalAbate.toString() == QLatin1String("E") &&
                             core::isOne(Parametros.pontoLeituraCracha));

    // Closed then opened, so each show rereads the breeds and reasons.
    CDS_Raca.Close();
    CDS_Raca.Open();
    Q_MotivoDesclassificacao.Close();
    Q_MotivoDesclassificacao.Open();

    // Needs the company from the parameters, and opens the readers before the RFID part of the
    // layout is set.
    CarregaPerifericos();
    RecarregaMotivos();
    // Sizes the form's width and fills the grid if the parameter shows it.
    AjustaQuadroSequencias();
    MostraMetodoIdentificacao();
    CarregaLegendaIdade();

    // The screen starts in its initial state, then moves to the lot when lots follow the slaughter
    // scale automatically.
    operacaoTela.atalhoAcionado = atalhoInicial;
    AcionaAtalho();

    CarregaGeneros();

    if (core::isOne(Parametros.utilizaSeqLoteAutomatica)) {
        operacaoTela.atalhoAcionado = atalhoLote;
        AcionaAtalho();
    }

    // Runs after the parameters and peripherals it tests are loaded.
    AjustaLayoutTela();

    if (!Q_TestaMetodo.Active()) Q_TestaMetodo.Open();

    // Orders the tool bar after the layout has set which buttons show.
    OrdenaBotoesToolBar(ToolBar1);
    AbrePacotesGrf();

    // shown last, so that the reset of the fields above does not wipe it
    if (!vFalhaParametros.isEmpty()) MostraFalhaTecnica(vFalhaParametros);
}

// The station's peripheral settings; a terminal without serial ports opens no reader.
void TF_PontoControleRastreabilidade1::CarregaPerifericos() {
    // Settings are read by company and station name.
    parametroPeriferico = CarregaParametrizacaoPeriferico(Parametros.defaultCompany.toInt(), GetNomeEstacao());
    // Only a value of 0 opens the readers; any other value leaves both ports closed.
    if (parametroPeriferico.TerminalSemPortaSerial == 0) {
        AbreLeitorSerial();
        AbreLeitorRFID();
    }
}

// F4 reads a badge only under the badge method; otherwise the field holds the label number.
void TF_PontoControleRastreabilidade1::MostraMetodoIdentificacao() {
    // Any method other than "C", a null one included, turns the field into the label number and
    // clears the key text.
    if (Parametros.metodoIdentificaAnimalAbate.toString() != QLatin1String("C")) {
        lblTopoCracha->setText(QStringLiteral("Etiqueta"));
        pnlAtalhoCracha->setText({});
    } else {
        lblTopoCracha->setText(QStringLiteral("Crachá"));
        pnlAtalhoCracha->setText(QStringLiteral("F4"));
    }
    // Run again because the caption text may have changed.
    ui::NameByCaption(edtCracha, lblTopoCracha);
}

void TF_PontoControleRastreabilidade1::CarregaLegendaIdade() {
    // Cleared first, so a failed read leaves the legend empty rather than showing the previous
    // show's lines.
    mmLegendaIdade->clear();
    try {
        data::Query q(Global_Library->DBXConnection);
        // One line per age, "code - description", in order of the age's first month.
        q.SQL = {"SELECT /*PRG #8445*/ (I.CODIGO_IDADE || ' - ' || I.DESCRICAO) LEGENDA   FROM ZELTA_PEC.IDADE I "
                 "ORDER BY I.MESES_INICIO"};
        q.Open();
        QStringList linhas;
        while (!q.Eof()) {
            linhas << q.FieldByName("LEGENDA").AsString();
            q.Next();
        }
        mmLegendaIdade->setPlainText(linhas.join(QLatin1Char('\n')));
    } catch (const std::exception&) {
        // the legend only helps the operator; the screen works without it
    }
}

// The GRF packages of the identification layout.
void TF_PontoControleRastreabilidade1::AbrePacotesGrf() {
    try {
        // Closed first, so each show rereads the packages.
        Q_Grf.Close();
        Q_Grf.Open();
    } catch (const std::exception&) {
        // packages that cannot be read cannot be sent: the button goes and the show goes on
        ui::SetVisible(B_CarregarGRF, false);
    }
}

void TF_PontoControleRastreabilidade1::FormClose() {
    // Each port closes under the same conditions AbreLeitorSerial and AbreLeitorRFID test to open
    // it.
    Q_TestaMetodo.Close();
    if (parametroPeriferico.TipoLeitor == QLatin1String("S")) FechaPorta(ComPort);
    if (parametroPeriferico.TipoLeitor2 == QLatin1String("S") && parametroPeriferico.AtivaLeitor2 == 1)
        FechaPorta(ComPortRFID);
}

// ---------------------------------------------------------------------------
// Parameters

void TF_PontoControleRastreabilidade1::CarregaParametros() {
    // Resets first, so a value from an earlier show or a failed read does not carry over.
    ReiniciaParametros();

    // A station whose parameters cannot be read works with every rule off;
    // the operator and support must be able to see why.
    QStringList falhas;
    // Each step runs in its own try, so a failure in the company's parameters still lets the
    // reader type be read.
    auto anotaFalha = [&falhas](auto&& passo) {
        try {
            passo();
        } catch (const std::exception& e) {
            // kept for the technical line: the next step runs on the defaults
            falhas << core::exceptionText(e);
        }
    };
    anotaFalha([this] { LeParametrosEmpresa(); });
    anotaFalha([this] { LeTipoLeitor(); });
    // Failures joined by " / ", as in "first / second"; empty when both steps succeed, and
    // FormShow shows only a non-empty text.
    vFalhaParametros = falhas.join(QStringLiteral(" / "));

    // The anomaly siglas are fixed and set again on each show, after the reads.
    RegistroAbate.anomalias.DIA.siglaMotivo = QStringLiteral("B#D.I.A.");
    RegistroAbate.anomalias.sexo.siglaMotivo = QStringLiteral("S#D.I.A.");
    RegistroAbate.anomalias.idade.siglaMotivo = QStringLiteral("I#D.I.A.");
    RegistroAbate.anomalias.raca.siglaMotivo = QStringLiteral("R#D.I.A.");
    RegistroAbate.anomalias.sexoRecebimento.siglaMotivo = QStringLiteral("S#RECEB");
}

// The values a show starts from, whatever the queries after it read.
void TF_PontoControleRastreabilidade1::ReiniciaParametros() {
    const core::Variant nulo = core::Variant::Null();
    // The company and station are taken again on each show; the queries below read by them.
    Parametros.defaultCompany = GetEmpresaAtual();
    Parametros.estacao = GetNomeEstacao();

    Parametros.pontoLeituraCracha = nulo;
    Parametros.metodoIdentificaAnimalAbate = nulo;
    Parametros.idLayoutEtqIdentificaAbate = nulo;
    Parametros.modoDesclassificacaoRastreab = nulo;
    Parametros.motivoDesclassificacaoCanaleta = nulo;
    Parametros.utilizaSeqLoteAutomatica = nulo;
    Parametros.permiteAlterarSeq = nulo;
    Parametros.limpa_brinco_primeiro_ponto = nulo;
    Parametros.tolerancia_mes = nulo;
    Parametros.utiliza_tolerancia_descl_idade = nulo;
    Parametros.layout_etiqueta_ativo = nulo;
    Parametros.ponto_desclass_cronologia = nulo;
    Parametros.novo_layout = nulo;
    Parametros.NaoAlteraClassifPontoAnt = nulo;
    Parametros.layout_etiqueta_couro = nulo;
    Parametros.imprimir_etiqueta_couro_p1 = nulo;
    Parametros.layout_etiqueta_couro_ativo = nulo;
    Parametros.novo_layout_etiqueta_couro = nulo;
    // Both printer ports start as "TSPRN"; the company's row overwrites only the leather-label
    // port.
    Parametros.portaImpressora = QStringLiteral("TSPRN");
    Parametros.portaImpressoraCouro = QStringLiteral("TSPRN");
    // These two configuration values are looked up on each show.
    Parametros.buscaSequenciaRastreabilidade = BuscaConfig(QStringLiteral("BUSCAR_SEQ_RASTREABILIDADE"));
    Parametros.tipo_sequencia_abate = BuscaConfig(QStringLiteral("TIPO_SEQUENCIA_ABATE"));
}

void TF_PontoControleRastreabilidade1::LeParametrosEmpresa() {
    // One row per company; with no row, every parameter keeps the defaults set by
    // ReiniciaParametros.
    data::Query q(Global_Library->DBXConnection);
    q.SQL = {" SELECT /*PRG #8445*/ P.PONTO_LEITURA_CRACHA_RASTREAB, P.METODO_IDENTIFICA_ANIMAL_ABATE, ",
             "        P.ID_LAYOUT_ETQ_IDENTIFICA_ABATE, P.MODO_DESCLASSIFICACAO_RASTREAB, ",
             "        P.MOTIVO_DESCLASSIFICA_CANALETA, P.UTILIZA_SEQ_ESCALA_ABATE, P.PERMITE_ALTERAR_SEQ_ABATE, ",
             "        P.LIMPA_BRINCO_PRIMEIRO_PONTO, P.OBRIGA_RACA_PRIMEIRO_PONTO, P.INFORMA_GENERO_PRIMEIRO_PONTO, ",
             "        nvl(P.TOLERANCIA_MES,0) TOLERANCIA_MES, P.UTILIZA_TOLERANCIA_DESCL_IDADE, ",
             "        L.ATIVO LAYOUT_ATIVO, P.EXIBIR_QUADRO_PONTO1, P.INFORMAR_VEICULO_PONTO1, ",
             "        P.PONTO_DESCLASS_CRONOLOGIA, L.NOVO_LAYOUT, ",
             "        nvl(P.NAO_ALTERA_CLASSIF_PONTO_ANT,0) NAO_ALTERA_CLASSIF_PONTO_ANT, ",
             "        p.porta_impressao_ponto1_couro, p.id_layout_etiqueta_couro, p.imprimir_etiqueta_couro_p1, ",
             "        LC.ATIVO LAYOUT_ATIVO_COURO, LC.NOVO_LAYOUT NOVO_LAYOUT_COURO ",
             "   FROM ZELTA_PEC.PARAMETROS P ",
             "   LEFT JOIN ZELTA_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = P.ID_LAYOUT_ETQ_IDENTIFICA_ABATE ",
             "   LEFT JOIN ZELTA_VEN.LAYOUT_EXP LC ON LC.ID_LAYOUT_EXP = P.id_layout_etiqueta_couro ",
             "  WHERE P.CODIGO_EMPRESA = :EMPRESA "};
    // The company goes in as a number, converted from the variant held in Parametros.
    q.ParamByName("EMPRESA").SetAsFloat(Parametros.defaultCompany.toDouble());
    q.Open();
    if (!q.IsEmpty()) CopiaParametrosEmpresa(q);
}

void TF_PontoControleRastreabilidade1::CopiaParametrosEmpresa(data::Query& q) {
    // Keeps each column as a variant, so a null stays null for the isOne and isNotZero tests that
    // read it later.
    auto v = [&q](const char* campo) { return q.FieldByName(campo).Value(); };
    Parametros.pontoLeituraCracha = v("PONTO_LEITURA_CRACHA_RASTREAB");
    Parametros.metodoIdentificaAnimalAbate = v("METODO_IDENTIFICA_ANIMAL_ABATE");
    Parametros.idLayoutEtqIdentificaAbate = v("ID_LAYOUT_ETQ_IDENTIFICA_ABATE");
    // The same column is also kept as a number for the GRF packages' layout.
    SetLayout_EXP_GRF(q.FieldByName("ID_LAYOUT_ETQ_IDENTIFICA_ABATE").AsFloat());
    Parametros.modoDesclassificacaoRastreab = v("MODO_DESCLASSIFICACAO_RASTREAB");
    Parametros.motivoDesclassificacaoCanaleta = v("MOTIVO_DESCLASSIFICA_CANALETA");
    Parametros.utilizaSeqLoteAutomatica = v("UTILIZA_SEQ_ESCALA_ABATE");
    Parametros.permiteAlterarSeq = v("PERMITE_ALTERAR_SEQ_ABATE");
    Parametros.limpa_brinco_primeiro_ponto = v("LIMPA_BRINCO_PRIMEIRO_PONTO");
    Parametros.obriga_raca_primeiro_ponto = v("OBRIGA_RACA_PRIMEIRO_PONTO");
    Parametros.informa_genero_primeiro_ponto = v("INFORMA_GENERO_PRIMEIRO_PONTO");
    Parametros.tolerancia_mes = v("TOLERANCIA_MES");
    Parametros.utiliza_tolerancia_descl_idade = v("UTILIZA_TOLERANCIA_DESCL_IDADE");
    Parametros.layout_etiqueta_ativo = v("LAYOUT_ATIVO");
    Parametros.exibi_quadro_sequencia_gerada = v("EXIBIR_QUADRO_PONTO1");
    Parametros.informar_veiculo_ponto1 = v("INFORMAR_VEICULO_PONTO1");
    Parametros.ponto_desclass_cronologia = v("PONTO_DESCLASS_CRONOLOGIA");
    Parametros.novo_layout = v("NOVO_LAYOUT");
    Parametros.NaoAlteraClassifPontoAnt = v("NAO_ALTERA_CLASSIF_PONTO_ANT");
    // These last four are read as typed values rather than variants.
    Parametros.portaImpressoraCouro = q.FieldByName("PORTA_IMPRESSAO_PONTO1_COURO").AsString();
    Parametros.layout_etiqueta_couro = v("ID_LAYOUT_ETIQUETA_COURO");
    Parametros.imprimir_etiqueta_couro_p1 = q.FieldByName("IMPRIMIR_ETIQUETA_COURO_P1").AsFloat();
    Parametros.layout_etiqueta_couro_ativo = q.FieldByName("LAYOUT_ATIVO_COURO").AsInteger();
    Parametros.novo_layout_etiqueta_couro = q.FieldByName("NOVO_LAYOUT_COURO").AsInteger();
}

void TF_PontoControleRastreabilidade1::LeTipoLeitor() {
    data::Query q(Global_Library->DBXConnection);
    // The reader type of this station in this company's scale settings.
    q.SQL = {" SELECT tipo_leitor ", "   FROM zelta_pcp.parametro_balanca ", "  WHERE estacao        = :estacao ",
             "    AND codigo_empresa = :codigo_empresa "};
    q.ParamByName("codigo_empresa").SetAsFloat(Parametros.defaultCompany.toDouble());
    q.ParamByName("estacao").SetAsString(Parametros.estacao.toString());
    q.Open();
    // With no row, tipo_leitor keeps its current value.
    if (!q.IsEmpty()) Parametros.tipo_leitor = q.FieldByName("TIPO_LEITOR").Value();
}

void TF_PontoControleRastreabilidade1::MostraMensagem(const QString& texto, const QColor& cor) {
    // Paints the text colour before setting the text.
    pintaFonte(lblMensagem, cor);
    lblMensagem->setText(texto);
}

// Keeps whatever text colour the label had last.
void TF_PontoControleRastreabilidade1::MostraMensagem(const QString& texto) { lblMensagem->setText(texto); }

core::TDateTime TF_PontoControleRastreabilidade1::DataAbate() const {
    // Midnight at the start of the edit's day, so the value carries no time part.
    return core::toTDateTime(edtDataAbate->date().startOfDay());
}

// An empty sigla still matches an empty tag: the previous animal's tag is empty before the first.
bool TF_PontoControleRastreabilidade1::EhSigla(const QString& brinco) const {
    return brinco == SiglaRastreabilidade.SB || brinco == SiglaRastreabilidade.SB_EX ||
           brinco == SiglaRastreabilidade.NR;
}

// A destination without siglas gets the plain ones; a destination that names
// only some of them leaves the others as they were.
void TF_PontoControleRastreabilidade1::CarregaSiglasRastreabilidade(double idLoteAbate) {
    // Closed before the parameter is bound, so each call reads the lot passed in.
    Q_SiglaRastreabilidade.Close();
    Q_SiglaRastreabilidade.ParamByName("ID_LOTE_ABATE").SetAsFloat(idLoteAbate);
    Q_SiglaRastreabilidade.Open();
    // With no rows, the plain siglas are set; the loop below then does not run.
    if (Q_SiglaRastreabilidade.IsEmpty()) {
        SiglaRastreabilidade.NR = QStringLiteral("NR");
        SiglaRastreabilidade.SB = QStringLiteral("SB");
        SiglaRastreabilidade.SB_EX = QStringLiteral("SB-EX");
    }
    while (!Q_SiglaRastreabilidade.Eof()) {
        const QString sigla = Q_SiglaRastreabilidade.FieldByName("SIGLA").AsString();
        const QString identificacao = Q_SiglaRastreabilidade.FieldByName("IDENTIFICACAO_SIGLA").AsString();
        // Only NR, SB and SB-EX are taken; any other sigla in the view is skipped.
        if (sigla == QLatin1String("NR"))
            SiglaRastreabilidade.NR = identificacao;
        else if (sigla == QLatin1String("SB"))
            SiglaRastreabilidade.SB = identificacao;
        else if (sigla == QLatin1String("SB-EX"))
            SiglaRastreabilidade.SB_EX = identificacao;
        Q_SiglaRastreabilidade.Next();
    }
    // Closed after reading; the siglas live on in SiglaRastreabilidade.
    Q_SiglaRastreabilidade.Close();
}

// ---------------------------------------------------------------------------
// Layout

void TF_PontoControleRastreabilidade1::AjustaLayoutTela() {
    // Starts from the design geometry and with the whole row shown; each rule below only hides or
    // widens from there.
    RestauraGeometriaProjeto();
    ui::SetVisible(pnlGeneroCarimbo, true);
    ui::SetVisible(pnlGeneroContainer, true);
    ui::SetVisible(pnlCarimboContainer, true);

    const core::Variant& G = Parametros.informa_genero_primeiro_ponto;
    const core::Variant& V = Parametros.informar_veiculo_ponto1;
    auto alarga = [](QWidget* w, int dx) { w->resize(w->width() + dx, w->height()); };
    // Neither flag is 1: the whole genre and stamp row goes, and the layout closes the gap.
    if (!core::isOne(G) && !core::isOne(V)) {
        ui::SetVisible(pnlGeneroCarimbo, false);
        ui::SetVisible(pnlGeneroContainer, false);
        ui::SetVisible(pnlCarimboContainer, false);
    } else if (core::isNotZero(G)) {
        if (!core::isNotZero(V)) {
            const int largura = pnlCarimboContainer->width();
            ui::SetVisible(pnlCarimboContainer, false);
            alarga(pnlGenero, largura);
            alarga(pnlEdtGenero, largura);  // the list sits in it: it would be cut at its old width
            alarga(DBLkGenero, largura);
            alarga(pnlGeneroContainer, largura + 10);
        }
    } else {
        // Genre zero with vehicle 1: the stamp moves to the left edge, its key to x 5 and its
        // panel to x 55, the breed field's column. The panel grows by 370 + 3 from 313 to 686.
        const int largura = pnlGeneroContainer->width();
        ui::SetVisible(pnlGeneroContainer, false);
        // the stamp takes the genre's place at the left edge
        pnlCarimboContainer->move(pnlGeneroContainer->x(), pnlCarimboContainer->y());
        pnlAtalhoCarimbo->move(pnlAtalhoRaca->x(), pnlAtalhoCarimbo->y());
        pnlCarimbo->move(pnlRaca->x(), pnlCarimbo->y());
        alarga(pnlCarimbo, largura + 3);
        alarga(pnlEdtCarimbo, largura + 3);
        alarga(dblkCarimbo, largura - 7);
        alarga(pnlCarimboContainer, largura + 3);
    }

    // The RFID read error is cleared on each layout pass.
    operacaoTela.erroLeituraRFID = false;
    // Only a value of 1 shows the RFID reader. Otherwise its button, light and column go, and the
    // badge panel grows by the column's 128: 560 to 688, the notice 245 to 373.
    if (parametroPeriferico.AtivaLeitor2 == 1) {
        ui::SetVisible(pnlIdentificadorRFIDContainer, true);
        ui::SetVisible(btnLeitorRFID, true);
        ui::SetEnabled(btnLeitorRFID, true);
        ui::SetVisible(ComLedRFID, true);
    } else {
        ui::SetVisible(btnLeitorRFID, false);
        ui::SetEnabled(btnLeitorRFID, false);
        ui::SetVisible(ComLedRFID, false);
        ui::SetVisible(pnlIdentificadorRFIDContainer, false);
        alarga(pnlCracha, 128);
        alarga(pnlAvisoPontoCracha, 128);
    }

    // The typing and quality row is set last; it changes only the form's height.
    AplicaNaoAlteraClassifPontoAnt();
}

// NaoAlteraClassifPontoAnt 1: the station takes typing and quality, whose row
// shows at the foot of the form, and the form grows by that row.
void TF_PontoControleRastreabilidade1::AplicaNaoAlteraClassifPontoAnt() {
    // Only 1 shows the row; the height is then 664 + 78 = 742, and otherwise 664, whatever the
    // width.
    const bool mostra = core::isOne(Parametros.NaoAlteraClassifPontoAnt);
    DefineTamanho(width(),
                  mostra ? alturaSemTipificacaoQualidade + alturaTipificacaoQualidade : alturaSemTipificacaoQualidade);
    ui::SetVisible(pnlTipificacaoQualidade, mostra);
}

void TF_PontoControleRastreabilidade1::AjustaQuadroSequencias() {
    // The width without the grid: with a visible 441-wide grid, 1194 gives 753, so a second show
    // never adds the grid twice.
    const int base = !ui::IsVisible(pnlSequenciaGerada) ? width() : width() - pnlSequenciaGerada->width();
    if (core::isOne(Parametros.exibi_quadro_sequencia_gerada)) {
        ui::SetVisible(pnlSequenciaGerada, true);
        DefineTamanho(base + pnlSequenciaGerada->width(), height());
        // The grid is filled only when shown.
        AtualizaSequenciasGeradas();
    } else {
        ui::SetVisible(pnlSequenciaGerada, false);
        DefineTamanho(base, height());
    }
}

void TF_PontoControleRastreabilidade1::AtualizaSequenciasGeradas() {
    // A hidden grid is not queried.
    if (!ui::IsVisible(pnlSequenciaGerada)) return;
    Q_SequenciaGerada.Close();
    // The company and the slaughter day bind both halves of the union.
    Q_SequenciaGerada.ParamByName("CODIGO_EMPRESA").SetValue(Parametros.defaultCompany);
    Q_SequenciaGerada.ParamByName("DATA_ABATE").SetAsDate(DataAbate());
    Q_SequenciaGerada.Open();
}

// After a confirmation the grid gains the day's records past its newest one,
// which go first as the statement orders them; a grid that is not the
// company's day as it stands, or whose records are no longer all there, is
// opened again whole.
void TF_PontoControleRastreabilidade1::AcrescentaSequenciasGeradas() {
    if (!ui::IsVisible(pnlSequenciaGerada)) return;
    // Falls back to a whole reopen whenever the append refuses.
    if (!AcrescentaSequenciasNovas()) AtualizaSequenciasGeradas();
}

bool TF_PontoControleRastreabilidade1::AcrescentaSequenciasNovas() {
    data::Query& q = Q_SequenciaGerada;
    // Appending needs an open, browsing, non-empty query with no pending changes; anything else is
    // reopened whole.
    if (!q.Active() || q.State() != data::DataSetState::Browse || q.IsEmpty() || q.UpdatesPending()) return false;
    const core::Variant& empresa = q.ParamByName("CODIGO_EMPRESA").Value();
    // The open grid must be for the current company and day; the stored date is compared to the
    // day without its fraction.
    if (empresa.isNullOrEmpty() || Parametros.defaultCompany.isNullOrEmpty() ||
        empresa.toString() != Parametros.defaultCompany.toString() ||
        q.ParamByName("DATA_ABATE").AsDateTime() != std::floor(DataAbate()))
        return false;
    const data::Field& id = q.FieldByName("ID_REGISTRO_ABATE");
    // Row 0 holds the newest id, since the statement orders by id descending.
    const core::Variant ultimo = q.viewValue(0, id.Index());
    if (ultimo.isNullOrEmpty()) return false;

    // Both queries take the same company and day as the grid.
    for (data::Query* p : {&Q_SequenciasNovas, &Q_ContaSequencias}) {
        p->Close();
        p->ParamByName("CODIGO_EMPRESA").SetValue(Parametros.defaultCompany);
        p->ParamByName("DATA_ABATE").SetAsDate(DataAbate());
    }
    Q_SequenciasNovas.ParamByName("ULTIMO_REGISTRO").SetAsFloat(ultimo.toDouble());
    Q_SequenciasNovas.Open();
    Q_ContaSequencias.Open();
    // a record gone, or one the grid never showed below its newest, is told by the count
    const bool inteiros =
        Q_ContaSequencias.FieldByName("QTDE").AsFloat() == double(q.RecordCount() + Q_SequenciasNovas.RecordCount());
    Q_ContaSequencias.Close();
    if (!inteiros) {
        Q_SequenciasNovas.Close();
        return false;
    }
    if (!Q_SequenciasNovas.IsEmpty()) {
        // Inserted at the top, so the newest still comes first.
        q.InsertRows(Q_SequenciasNovas, 0);
        // the newest current and the first column, as an open leaves them
        q.First();
        cxGrid1DBSequenciasGeradas->SetSelectedIndex(0);
    }
    // Closed on both paths once its rows are copied or found empty.
    Q_SequenciasNovas.Close();
    return true;
}

// ---------------------------------------------------------------------------
// Readers

void TF_PontoControleRastreabilidade1::AbreLeitorSerial() {
    // Only a reader of type "S" is set up on the bar-code port.
    if (parametroPeriferico.TipoLeitor == QLatin1String("S"))
        ConfiguraLeitor(ComPort, ComDataPacket, parametroPeriferico);
}

void TF_PontoControleRastreabilidade1::AbreLeitorRFID() {
    // The RFID port needs both type "S" and the second reader switched on.
    if (parametroPeriferico.TipoLeitor2 == QLatin1String("S") && parametroPeriferico.AtivaLeitor2 == 1)
        ConfiguraLeitor2(ComPortRFID, ComDataPacketRFID, parametroPeriferico);
}

void TF_PontoControleRastreabilidade1::B_PortaClick() {
    // SpeedButton1, labelled "Leitor CodBar", sets up the bar-code port.
    ConfiguraPortaPeloDialogo(ComPort);
}

void TF_PontoControleRastreabilidade1::btnLeitorRFIDClick() {
    ConfiguraPortaPeloDialogo(ComPortRFID);
}

// A reader whose device went away, or was not there when the screen opened,
// is said in words beside the lights for as long as it is away, and by its
// light to a screen reader (the hint stays "Leitor Ativado"): its port opens
// by itself when the device comes.
void TF_PontoControleRastreabilidade1::AvisaLeitorDesconectado() {
    QStringList avisos;
    // The name and the description stay empty when the port is present.
    const auto avisa = [&](const serial::ComPort* porta, serial::ComLed* luz, const QString& leitor) {
        QString nome;
        QString aviso;
        if (porta->Lost()) {
            // The reader's label and its port name, for example "Leitor RFID desconectado (COM3)".
            nome = QStringLiteral("%1 desconectado (%2)").arg(leitor, porta->Settings().port);
            aviso = nome + QStringLiteral(": as leituras não estão sendo recebidas.");
            avisos << aviso;
        }
        // empty again once the reader is back, so the light reads as its hint
        luz->setAccessibleName(nome);
        luz->setAccessibleDescription(aviso);
    };
    avisa(ComPort, ComLed1, QStringLiteral("Leitor CodBar"));
    avisa(ComPortRFID, ComLedRFID, QStringLiteral("Leitor RFID"));
    // One line per missing reader; with both present, the label is cleared.
    lblLeitorDesconectado->setText(avisos.join(QLatin1Char('\n')));
}

void TF_PontoControleRastreabilidade1::ConfiguraPortaPeloDialogo(serial::ComPort* porta) {
    try {
        // Closed before the dialog, so the new settings take effect when the port opens again
        // below.
        if (porta->Connected()) porta->Close();
        porta->ShowSetupDialog();
        // the temporary folder is looked up inside the store: a folder refused there leaves the port to open
        GravaConfiguracaoPorta(porta, {}, QStringLiteral("PORT.INI"));
        // Opening may throw; the catch below keeps the screen running.
        porta->Open();
    } catch (const std::exception&) {
        // the port may stay closed: its LED shows it, and the operator tries again
    }
}
