/*
 * Shows a company's permits (GTA) for a slaughter date, or the one permit holding a typed DIA
 * number, in a banded grid where each row can be ticked for printing, and opens the detail screen
 * to add, change or delete a permit. FormShow opens the companies, sets the date to the day after
 * the server's and runs B_LocalizaClick, which reloads the company's parameters and reopens
 * MainTable with one of two SQL blocks. AplicaDisponibilidade recomputes the three commands after
 * each show, search, scroll or closed list. The tick buttons walk the list through
 * PercorreSemControles, and MainTableBeforePost keeps a tick-only save from changing any other
 * field. Printing turns the ticked rows into Q_Relatorio's IN clause and previews the report that
 * MontaRelatorio builds.
 */
#include "tracedlots/lots/U_LotesRastreadosD7.h"

#include "platform/core/exception.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_choices.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/guard.h"
#include "platform/ui/menu.h"
#include "tracedlots/framework/U_Preview.h"
#include "tracedlots/framework/siLang.h"
#include "tracedlots/lots/U_LotesRastreadosD7Detalhe.h"
#include "tracedlots/lots/U_LotesRastreadosD7_Sql.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTimer>
#include <cmath>
#include <utility>
#include <vector>

#include "tracedlots/entry/U_Biblioteca.h"
#include "tracedlots/routines/U_Rotinas5.h"
#include "common/MostraFormularioPrincipal.h"

// Set by MostraLotesRastreados and cleared only when the screen it names is destroyed.
TF_LotesRastreadosD7* F_LotesRastreadosD7 = nullptr;

using namespace lotesrastreados;

namespace {

// The grid's top is kTopoPainel + kAlturaPainel, 41 + 50 = 91 pixels, in resizeEvent.
constexpr int kTopoPainel = 41;  // under the tool strip
constexpr int kAlturaPainel = 50;

// True while a row is being edited or inserted: B_NovoClick cancels such a row and B_PrintClick
// posts it.
bool EmEdicao(const data::Query& q) {
    return q.State() == data::DataSetState::Edit || q.State() == data::DataSetState::Insert;
}

}  // namespace

TF_LotesRastreadosD7::TF_LotesRastreadosD7(QWidget* owner) : TF_EntryGrid5(owner) {
    setObjectName("F_LotesRastreadosD7");
    SetCaption("Lotes Rastreados");
    resize(1100, 640);  // twelve columns under four bands
    // the browse base's Enter rule: Enter leaves a field, which searches, as Tab does
    KeyPreview = true;

    // The company list, the company's parameters and the report's rows are three separate queries,
    // all on "Data_Base".
    Q_Empresa.Name = "Q_Empresa";
    Q_Empresa.SetDatabaseName("Data_Base");
    Q_Empresa.SQL = SqlEmpresa();
    Q_Parametros.Name = "Q_Parametros";
    Q_Parametros.SetDatabaseName("Data_Base");
    Q_Parametros.SQL = SqlParametros();
    Q_Relatorio.Name = "Q_Relatorio";
    Q_Relatorio.SetDatabaseName("Data_Base");
    Q_Relatorio.SQL = SqlRelatorio();

    // The hooks below tie the list's insert, post, scroll and open to this screen's rules.
    MainTable.SQL = SqlMainTable();
    DeclaraCamposMainTable(MainTable);
    // a print tick is no change of the permit: no save ever writes a row for it
    MainTable.DeclareSelectionField("FLAG");
    PreparaUpdMainTable(UPD_MainTable);
    MainTable.BeforeInsert = [this](data::Query& q) { MainTableBeforeInsert(q); };
    MainTable.AfterInsert = [this](data::Query& q) { MainTableAfterInsert(q); };
    MainTable.BeforePost = [this](data::Query& q) { MainTableBeforePost(q); };
    MainTable.AfterScroll = [this](data::Query& q) { MainTableAfterScroll(q); };
    MainTable.AfterOpen = [this](data::Query& q) { MainTableAfterOpen(q); };

    // the filter panel
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    // Only the starting width: resizeEvent keeps the panel as wide as the screen.
    Panel1->setGeometry(0, kTopoPainel, width(), kAlturaPainel);
    Label1 = new QLabel("Empresa", Panel1);
    Label1->setObjectName("Label1");
    Label1->setGeometry(8, 4, 200, 16);
    DBLookupComboBox1 = new ui::DBLookupComboBox("DBLookupComboBox1", Panel1);
    DBLookupComboBox1->setGeometry(8, 21, 330, 22);
    DBLookupComboBox1->SetListSource(&DS_Empresa, "CODIGO_EMPRESA", "RAZAO_SOCIAL");
    Label2 = new QLabel("Data Abate", Panel1);
    Label2->setObjectName("Label2");
    Label2->setGeometry(350, 4, 100, 16);
    edtDataAbateLote = new ui::DateEdit("edtDataAbateLote", Panel1);
    edtDataAbateLote->setGeometry(350, 21, 100, 22);
    // the captions name their fields for a screen reader
    Label1->setBuddy(DBLookupComboBox1);
    Label2->setBuddy(edtDataAbateLote);
    cb_DIA = new QCheckBox("DIA", Panel1);
    cb_DIA->setObjectName("cb_DIA");
    cb_DIA->setGeometry(466, 21, 50, 22);
    edtDIA = new QLineEdit(Panel1);
    edtDIA->setObjectName("edtDIA");
    edtDIA->setMaxLength(17);
    edtDIA->setGeometry(518, 21, 150, 22);
    // Shown only while cb_DIA is ticked: cb_DIAClick shows it, clears it and focuses it.
    edtDIA->hide();
    // The box has no label of its own, so it takes the check box's caption "DIA" as its accessible
    // name.
    edtDIA->setAccessibleName(cb_DIA->text());
    // Builds the three flat tick buttons at 28 by 26 pixels; their positions are set in
    // resizeEvent, not here.
    auto marcador = [this](const char* name, const char* hint, QStyle::StandardPixmap icon) {
        auto* b = new ui::SpeedButton(name, {}, Panel1);
        b->setToolTip(QString::fromUtf8(hint));
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        b->resize(28, 26);
        return b;
    };
    b_SelecionarTodos = marcador("b_SelecionarTodos", "Selecionar Todos", QStyle::SP_DialogApplyButton);
    b_DesmarcarTodos = marcador("b_DesmarcarTodos", "Desmarcar Todos", QStyle::SP_DialogCancelButton);
    b_InverterSelecao = marcador("b_InverterSelecao", "Inverter Seleção", QStyle::SP_BrowserReload);
    b_SelecionarTodos->OnClick = [this] { b_SelecionarTodosClick(); };
    b_DesmarcarTodos->OnClick = [this] { b_DesmarcarTodosClick(); };
    b_InverterSelecao->OnClick = [this] { b_InverterSelecaoClick(); };

    MontaGrade();
    MontaRelatorio();

    // The commands start disabled; AplicaDisponibilidade turns them on once the list is shown or
    // searched.
    ui::SetEnabled(B_Novo, false);
    ui::SetEnabled(B_Altera, false);
    ui::SetEnabled(B_Exclui, false);
    B_Novo->OnClick = [this] { B_NovoClick(); };
    B_Altera->OnClick = [this] { B_AlteraClick(); };
    B_Exclui->OnClick = [this] { B_ExcluiClick(); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    B_Print->OnClick = [this] { B_PrintClick(); };
    OnShow = [this] { FormShow(); };
    DBLookupComboBox1->OnClick = [this] { DBLookupComboBox1Click(); };
    ui::events(edtDataAbateLote).OnExit = [this] { edtDataAbateLoteExit(); };
    ui::events(edtDIA).OnExit = [this] { edtDIAExit(); };
    // The click runs through ui::Guard, as the delayed focus in VoltaAoDia does.
    connect(cb_DIA, &QCheckBox::clicked, this, [this] { ui::Guard([this] { cb_DIAClick(); }); });

    // named first: the detail screen's controls bind to this screen's data sources
    F_LotesRastreadosD7Detalhe = new TF_LotesRastreadosD7Detalhe(this);
}

// FormDestroy runs while the detail screen still exists; the detail screen is deleted after it.
TF_LotesRastreadosD7::~TF_LotesRastreadosD7() {
    FormDestroy();
    delete F_LotesRastreadosD7Detalhe;
    F_LotesRastreadosD7Detalhe = nullptr;
}

// Twelve read-only columns under four bands, two of them without a title; only FLAG is then made
// editable.
void TF_LotesRastreadosD7::MontaGrade() {
    cxGrid3 = new ui::DBGrid("cxGrid3", this);
    cxGrid3DBBandedTableView1 = cxGrid3;
    cxGrid3->SetDataSource(&DS_MainTable);
    const int semTitulo = cxGrid3->AddBand({});
    const int recebimento = cxGrid3->AddBand("Recebimento");
    const int nota = cxGrid3->AddBand("Nota Fiscal");
    const int total = cxGrid3->AddBand({});
    struct Coluna {
        int band;
        const char* caption;
        const char* field;
        int width;
    };
    const Coluna colunas[] = {
        {semTitulo, "Imprime", "FLAG", 52},
        {semTitulo, "O.C.", "ID_ORDEM_COMPRA_GADO", 60},
        {semTitulo, "GTA", "NUMERO_GTA", 70},
        {recebimento, "Número", "RECEBIMENTO", 60},
        {recebimento, "Seq. Lote", "SEQUENCIA", 70},
        {recebimento, "Pecuarista", "PECUARISTA_RECEBIMENTO", 160},
        {recebimento, "Espécie", "ESPECIE", 110},
        {nota, "Número", "NUMERO_NOTA_FISCAL_PRODUTOR", 60},
        {nota, "Pecuarista", "PECUARISTA", 160},
        {nota, "Propriedade", "PROPRIEDADE_RURAL", 160},
        {total, "Qtde.", "TOTAL_RECEBIDO", 50},
        {total, "Rastreado", "DESCRICAO_RASTREADO", 66},
    };
    for (const Coluna& c : colunas) {
        ui::GridColumn& col = cxGrid3->AddColumn(c.field, QString::fromUtf8(c.caption));
        col.SetBand(c.band).SetWidth(c.width).SetReadOnly(true);
    }
    // The tick is stored as "1" or "0"; Marca reads it through core::isOne.
    cxGrid3->ColumnByField("FLAG")->AsCheck("1", "0").SetReadOnly(false);
    // derived from the corral lots: shown as a box, never written, so never edited
    cxGrid3->ColumnByField("DESCRICAO_RASTREADO")->AsCheck("R", "NR", "R", "NR");
    // The lot sequence is shown as right-aligned memo text; B_LocalizaClick repaints its column
    // after each search.
    cxGrid3->ColumnByField("SEQUENCIA")->AsMemo().SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cxGrid3->OnDblClick = [this] { cxGrid3DBBandedTableView1DblClick(); };
}

// Page header with logo and title, one group per ID_GTA with a header and a DIA count in its
// footer, one detail line per DIA, and a page footer with user, issue time and page count.
void TF_LotesRastreadosD7::MontaRelatorio() {
    using report::BandKind;
    using report::ItemKind;
    ppReport1.Title = "Relatório";
    ppReport1.Margins = QMarginsF(report::mm(8.0), report::mm(6.35), report::mm(6.35), report::mm(6.35));
    ppReport1.Font = QFont("Arial", 8);
    ppReport1.DataSet = &Q_Relatorio;
    // Lines and the stretching column run the full printable width.
    const double largura = ppReport1.BandWidth();
    const auto negrito = [](report::Item& item) -> report::Item& {
        item.Font.setBold(true);
        return item;
    };

    report::Band& cabecalho = ppReport1.AddBand("ppHeaderBand1", BandKind::PageHeader, report::mm(19.05));
    ppImage2 = &cabecalho.Add("ppImage2", ItemKind::Image, 0, 0, report::mm(42.863), report::mm(16.404));
    // Right-aligned against the band's right edge: its left is largura - 300 for a width of 300.
    report::Item& titulo = cabecalho.AddLabel("ppLabel1", "Relação de DIA's", largura - 300, 20, 300, 24);
    titulo.Font = QFont("Arial", 14);
    titulo.Font.setBold(true);
    titulo.Alignment = Qt::AlignRight;
    cabecalho.Add("ppLine1", ItemKind::Line, 0, report::mm(17.5), largura, 1);

    report::Group& grupo = ppReport1.AddGroup("ppGroup1", "ID_GTA", 80, 24, true);
    report::Band& gh = *grupo.Header;
    gh.Name = "ppGroupHeaderBand1";
    negrito(gh.AddLabel("ppLabel2", "Número GTA:", 0, 2, 100, 14));
    gh.AddData("ppDBText1", "NUMERO_GTA", 104, 2, 160, 14);
    negrito(gh.AddLabel("ppLabel3", "Ordem Compra:", 300, 2, 100, 14));
    gh.AddData("ppDBText2", "ID_ORDEM_COMPRA_GADO", 404, 2, 120, 14);
    negrito(gh.AddLabel("ppLabel4", "Pecuarista:", 0, 18, 100, 14));
    gh.AddData("ppDBText3", "PECUARISTA", 104, 18, largura - 104, 14);
    negrito(gh.AddLabel("ppLabel5", "Propriedade Rural:", 0, 34, 100, 14));
    gh.AddData("ppDBText4", "PROPRIEDADE", 104, 34, largura - 104, 14);
    gh.Add("ppLine2", ItemKind::Line, 0, 52, largura, 1);
    struct Coluna {
        const char* titulo;
        const char* campo;
        double esquerda, largura;
    };
    // One list drives both the header titles and the detail values, so each title sits over its
    // column; the last column runs from 314 to the band's right edge.
    const Coluna colunas[] = {{"Número DIA", "NUMERO_DIA", 0, 110},
                              {"Sexo", "SEXO", 124, 60},
                              {"Idade", "IDADE", 194, 110},
                              {"Motivo de Desclassificação", "MOTIVO_DESCLASSIFICACAO", 314, largura - 314}};
    for (const Coluna& c : colunas) {
        report::Item& t = negrito(gh.AddLabel(QString("ppTitulo") + c.campo, QString::fromUtf8(c.titulo), c.esquerda,
                                              58, c.largura, 14));
        if (QString(c.campo) == "NUMERO_DIA") t.Alignment = Qt::AlignRight;
    }
    gh.Add("ppLine3", ItemKind::Line, 0, 76, largura, 1);

    report::Band& detalhe = ppReport1.AddBand("ppDetailBand1", BandKind::Detail, 16);
    for (const Coluna& c : colunas) {
        report::Item& dado = detalhe.AddData(QString("ppDB") + c.campo, c.campo, c.esquerda, 1, c.largura, 14);
        if (QString(c.campo) == "NUMERO_DIA") dado.Alignment = Qt::AlignRight;
        if (QString(c.campo) == "MOTIVO_DESCLASSIFICACAO") {
            dado.Kind = ItemKind::Memo;  // grows with the motives
            dado.Stretch = true;
        }
    }

    report::Band& gf = *grupo.Footer;
    gf.Name = "ppGroupFooterBand1";
    gf.Add("ppLine4", ItemKind::Line, 0, 2, largura, 1);
    negrito(gf.AddLabel("ppLabel6", "Total de DIAs:", 0, 6, 100, 14));
    // Counts the group's NUMERO_DIA values, so each permit's footer shows its number of DIAs.
    gf.Add("ppDBCalc1", ItemKind::Count, 104, 6, 60, 14).DataField = "NUMERO_DIA";

    report::Band& rodape = ppReport1.AddBand("ppFooterBand1", BandKind::PageFooter, 22);
    rodape.Add("ppLine5", ItemKind::Line, 0, 0, largura, 1);
    rodape.AddLabel("ppLabel7", "Bravolde Software", 0, 5, 160, 14);
    rodape.AddData("ppDBText5", "USUARIO", 170, 5, 120, 14);
    rodape.AddLabel("ppLabel8", "Emissão", 330, 5, 50, 14);
    rodape.Add("ppSystemVariable1", ItemKind::SystemText, 382, 5, 130, 14).System = report::SystemValue::DateTime;
    report::Item& pagina = rodape.Add("ppSystemVariable2", ItemKind::SystemText, largura - 120, 5, 120, 14);
    pagina.System = report::SystemValue::PageOfPages;
    pagina.Caption = "Page {N} of {M}";  // the engine's own text, in its default language
    pagina.Alignment = Qt::AlignRight;

    // The logo is loaded at print time, not when the report is built.
    ppReport1.BeforePrint = [this] { ppReport1BeforePrint(); };
}

// The tick buttons sit right to left from 8 pixels inside the right edge: at a width of 1100, with
// 28-pixel buttons, InverterSelecao lands at 1064, DesmarcarTodos at 1036 and SelecionarTodos at
// 1008.
void TF_LotesRastreadosD7::resizeEvent(QResizeEvent* event) {
    TF_EntryGrid5::resizeEvent(event);
    Panel1->resize(width(), kAlturaPainel);
    int x = width() - 8;
    for (ui::SpeedButton* b : {b_InverterSelecao, b_DesmarcarTodos, b_SelecionarTodos}) {
        x -= b->width();
        b->move(x, 19);
    }
    const int topo = kTopoPainel + kAlturaPainel;
    // The grid fills the rest under the panel; its height is clamped at 0 on a screen shorter than
    // 91 pixels.
    cxGrid3->setGeometry(0, topo, width(), std::max(0, height() - topo));
}

// The company is read from Q_Empresa's current row; it is null when that query is closed or empty,
// and every search and new row uses this value.
core::Variant TF_LotesRastreadosD7::EmpresaEscolhida() const {
    if (!Q_Empresa.Active() || Q_Empresa.IsEmpty()) return core::Variant::Null();
    return Q_Empresa.FieldByName("CODIGO_EMPRESA").Value();
}

// An empty date field gives 0.
core::TDateTime TF_LotesRastreadosD7::DataAbate() const {
    return edtDataAbateLote->Date().value_or(0);
}

bool TF_LotesRastreadosD7::EscalaAbateFechada() const {
    return lotesrastreados::EscalaAbateFechada(EmpresaEscolhida(), DataAbate());
}

// GTAs count as going by slaughter lot only when the parameters row exists and its flag is 1. A
// command the result leaves unset keeps its state, and the menu items then copy the buttons
// whether or not they changed.
void TF_LotesRastreadosD7::AplicaDisponibilidade(Momento momento) {
    const bool gtaPorLote = Q_Parametros.Active() && !Q_Parametros.IsEmpty() &&
                            core::isOne(Q_Parametros.FieldByName("CADASTRAR_GTA_LOTE_ABATE").Value());
    const Comandos c = DisponibilidadeComandos(momento, gtaPorLote, SituacaoDe(MainTable), {!NO_Insert, !NO_Delete});
    if (c.novo) ui::SetEnabled(B_Novo, *c.novo);
    if (c.altera) ui::SetEnabled(B_Altera, *c.altera);
    if (c.exclui) ui::SetEnabled(B_Exclui, *c.exclui);
    Novo1->SetEnabled(ui::IsEnabled(B_Novo));
    Altera1->SetEnabled(ui::IsEnabled(B_Altera));
    Exclui1->SetEnabled(ui::IsEnabled(B_Exclui));
}

// The order matters: the companies must be open before the box is set, and the date must be set
// before the first search.
void TF_LotesRastreadosD7::FormShow() {
    Q_Empresa.Open();
    DBLookupComboBox1->SetKeyValue(GetEmpresaAtual());
    // a company the user may not see: the box shows the company the list is searched for
    const core::Variant empresa = EmpresaEscolhida();
    // When Q_Empresa's row differs from the company put in the box, the box is moved to
    // Q_Empresa's row so it shows the company the list is searched for.
    if (!empresa.isNullOrEmpty() && !empresa.equals(DBLookupComboBox1->KeyValue())) DBLookupComboBox1->SetKeyValue(empresa);
    const core::TDateTime agora = DataServidor();
    // The default slaughter date is the day after the server's date: floor drops the time and + 1
    // adds one day.
    edtDataAbateLote->SetDate(std::floor(agora) + 1);
    B_Localiza->Click();
    TF_EntryGrid5::FormShow();
    AplicaDisponibilidade(Momento::FimExibicao);
}

// The parameters are reloaded on every search because the company may have changed, and
// AplicaDisponibilidade reads them.
void TF_LotesRastreadosD7::B_LocalizaClick() {
    // from a field's exit the focus is already leaving: taking it again would leave that field twice
    if (!saindoDoCampo_) TF_EntryGrid5::B_LocalizaClick();
    const core::Variant empresa = EmpresaEscolhida();
    Q_Parametros.Close();
    Q_Parametros.ParamByName("CODIGO_EMPRESA").SetValue(empresa);
    Q_Parametros.Open();
    MainTable.Close();
    // Both optional SQL blocks are switched off, then only the one for the current mode is
    // switched on, so a block left from the other mode never filters the list.
    AlternaBlocosSQL(MainTable, {"P_DATA_ABATE", "P_NUMERO_DIA"}, false);
    AlternaBlocosSQL(MainTable, {cb_DIA->isChecked() ? "P_NUMERO_DIA" : "P_DATA_ABATE"}, true);
    MainTable.ParamByName("EMPRESA").SetValue(empresa);
    if (cb_DIA->isChecked()) {
        MainTable.ParamByName("NUMERO_DIA").SetAsString(edtDIA->text().trimmed());
        MainTable.Open();
        if (!MainTable.IsEmpty()) {
            // A DIA search moves the date field to the found permit's date.
            edtDataAbateLote->SetDate(MainTable.FieldByName("DATA").AsDateTime());
        } else {
            MessageDlg(QString::fromUtf8("GTA não encontrada! Verifique se o Número do DIA foi digitado corretamente. "),
                       ui::MsgIcon::Information, ui::MsgButtons::Ok);
            VoltaAoDia();
        }
    } else {
        data::Param& data = MainTable.ParamByName("DATA");
        // An empty date field binds null, not 0.
        if (const auto d = edtDataAbateLote->Date()) data.SetAsDateTime(*d);
        else data.SetValue(core::Variant::Null());
        MainTable.Open();
    }
    AplicaDisponibilidade(Momento::FimPesquisa);
    cxGrid3->ColumnByField("SEQUENCIA")->SetColor(QApplication::palette().color(QPalette::ToolTipBase));
}

// Puts the focus back on the DIA field when it can take it; when the search came from leaving that
// field, the focus is given back on the next event loop pass instead.
void TF_LotesRastreadosD7::VoltaAoDia() {
    const auto foca = [this] {
        if (ui::CanFocus(edtDIA)) SetFocus(edtDIA);
    };
    // leaving the field itself: the focus comes back once the leave is over
    if (saindoDoCampo_) QTimer::singleShot(0, edtDIA, [foca] { ui::Guard(foca); });
    else foca();
}

void TF_LotesRastreadosD7::DBLookupComboBox1Click() {
    B_Localiza->Click();
}

void TF_LotesRastreadosD7::edtDataAbateLoteExit() {
    // QScopedValueRollback marks the search as coming from a field's exit and restores the earlier
    // value when it ends, even on an exception.
    const QScopedValueRollback saindo(saindoDoCampo_, true);
    B_Localiza->Click();
}

void TF_LotesRastreadosD7::edtDIAExit() {
    const QScopedValueRollback saindo(saindoDoCampo_, true);
    // Leaving an empty DIA field runs no search.
    if (!edtDIA->text().trimmed().isEmpty()) B_Localiza->Click();
}

// Switching modes closes the list at once: the old rows belong to the other search, and a new
// search waits for a DIA or the next Localiza.
void TF_LotesRastreadosD7::cb_DIAClick() {
    MainTable.Close();
    // no row is left to act on or print until the next search
    Ativa_Desativa_Botoes();
    AplicaDisponibilidade(Momento::ListaFechada);
    if (!cb_DIA->isChecked()) {
        ui::SetVisible(edtDIA, false);
        return;
    }
    ui::SetVisible(edtDIA, true);
    edtDIA->clear();
    if (ui::CanFocus(edtDIA)) SetFocus(edtDIA);
}

namespace {
const char* const kEscalaFechada =
    "Atenção! Operação não permitida! Escala de Abate está Fechada! Reabra a escala para realizar esta operação!";
}

// A closed slaughter schedule for the chosen company and date refuses the new permit before
// anything changes. A pending edit, such as a tick, is cancelled so the detail screen starts its
// insert from a browsing list.
void TF_LotesRastreadosD7::B_NovoClick() {
    if (EscalaAbateFechada()) {
        MessageDlg(QString::fromUtf8(kEscalaFechada), ui::MsgIcon::Warning, ui::MsgButtons::Ok);
        return;
    }
    if (EmEdicao(MainTable)) MainTable.Cancel();
    F_LotesRastreadosD7Detalhe->NovoRegistro(MainTable);
}

// The base class's handling runs first, then the detail screen edits the current row.
void TF_LotesRastreadosD7::B_AlteraClick() {
    TF_EntryGrid5::B_AlteraClick();
    F_LotesRastreadosD7Detalhe->AlteraRegistro(MainTable);
}

// A double click edits only when the Altera button is enabled.
void TF_LotesRastreadosD7::cxGrid3DBBandedTableView1DblClick() {
    if (ui::IsEnabled(B_Altera)) B_AlteraClick();
}

// The base class's handling runs before the schedule check. After the delete the list is searched
// again so it matches the base.
void TF_LotesRastreadosD7::B_ExcluiClick() {
    TF_EntryGrid5::B_ExcluiClick();
    if (EscalaAbateFechada()) {
        MessageDlg(QString::fromUtf8(kEscalaFechada), ui::MsgIcon::Warning, ui::MsgButtons::Ok);
        return;
    }
    F_LotesRastreadosD7Detalhe->ExcluiRegistro(MainTable, true, 0);
    B_Localiza->Click();
}

// Keeps the receipt, order and head count of the row current before the insert, so
// MainTableAfterInsert can copy them into the new permit; each is null when the list is closed or
// empty.
void TF_LotesRastreadosD7::MainTableBeforeInsert(data::Query& q) {
    const bool linha = q.Active() && !q.IsEmpty();
    const auto valor = [&](const char* campo) { return linha ? q.FieldByName(campo).Value() : core::Variant::Null(); };
    vRecebimento = valor("RECEBIMENTO");
    vOrdemCompra = valor("ID_ORDEM_COMPRA_GADO");
    vTotalRecebido = valor("TOTAL_RECEBIDO");
}

// The new permit takes its key from the GTA sequence, the chosen company, species "B", zeros for
// the health, vaccine and status fields, and a fixed model code.
void TF_LotesRastreadosD7::MainTableAfterInsert(data::Query& q) {
    q.FieldByName("ID_GTA").SetAsFloat(ProximoValorSequence("ZELTA_PEC.SQ_GTA"));
    q.FieldByName("ID_RECEBIMENTO_GADO").SetValue(vRecebimento);
    q.FieldByName("ID_ORDEM_COMPRA_GADO").SetValue(vOrdemCompra);
    q.FieldByName("TOTAL_RECEBIDO").SetValue(vTotalRecebido);
    q.FieldByName("CODIGO_EMPRESA").SetValue(EmpresaEscolhida());
    q.FieldByName("ESPECIE_ANIMAL").SetAsString("B");
    for (const char* zero : {"BRUCELOSE", "TUBERCULOSE", "AIE", "OUTRO", "VACINA_FEBRE_AFTOSA", "VACINA_PESTE_SUINA",
                             "VACINA_MAREK", "VACINA_BRUCELOSE", "VACINA_OUTRA", "DESCLASSIFICADO", "VALOR_GTA", "FECHADO"})
        q.FieldByName(zero).SetAsInteger(0);
    q.FieldByName("MODELO").SetAsString("072006");
}

// Snapshots every field only when an edit changes nothing but the tick, so the fields the rules
// fill in can be put back after the rules pass.
void TF_LotesRastreadosD7::MainTableBeforePost(data::Query& q) {
    // a tick alone still passes the checks, but whatever the rules fill in stays
    // out of the row: ticking never changes a permit
    const bool soMarca = q.State() == data::DataSetState::Edit && !AlteracaoAlemDaMarca(q);
    std::vector<core::Variant> antes;
    if (soMarca)
        for (int i = 0; i < q.FieldCount(); ++i) antes.push_back(q.Fields(i).Value());
    const core::Variant gtaPorLote = Q_Parametros.Active() && !Q_Parametros.IsEmpty()
                                         ? Q_Parametros.FieldByName("CADASTRAR_GTA_LOTE_ABATE").Value()
                                         : core::Variant::Null();
    // On refusal the held-back controls are released first, so the refused row is on screen, then
    // the message shows, focus goes to the named detail field if it can take it, and core::Abort
    // stops the post.
    if (const auto recusa = RegrasAntesDeGravar(q, gtaPorLote, DataAbate())) {
        LiberaControles();  // the refused row is on screen while its message is
        MessageDlg(recusa->mensagem, recusa->icone, ui::MsgButtons::Ok);
        QWidget* foco = nullptr;
        switch (recusa->foco) {
        case Foco::OutroDescricao: foco = F_LotesRastreadosD7Detalhe->DBEditOUTRO_DESCRICAO; break;
        case Foco::VacinaOutraDescricao: foco = F_LotesRastreadosD7Detalhe->DBEditVACINA_OUTRA_DESCRICAO; break;
        case Foco::DataValidade: foco = F_LotesRastreadosD7Detalhe->cxDBDataValidade; break;
        case Foco::Nenhum: break;
        }
        if (foco && ui::CanFocus(foco)) ui::SetFocus(foco);
        throw core::Abort();
    }
    // antes is empty unless the save is tick-only, so this loop does nothing for a real change. A
    // field counts as changed when only one side is null or empty, or when the values differ; FLAG
    // is skipped so the tick itself is kept.
    for (int i = 0; i < int(antes.size()); ++i) {
        data::Field& f = q.Fields(i);
        if (f.FieldName().compare("FLAG", Qt::CaseInsensitive) == 0) continue;
        const core::Variant agora = f.Value();
        if (agora.isNullOrEmpty() != antes[i].isNullOrEmpty() || !agora.equals(antes[i])) f.SetValue(antes[i]);
    }
}

// Each row can allow different commands, so they are recomputed on every scroll.
void TF_LotesRastreadosD7::MainTableAfterScroll(data::Query&) {
    AplicaDisponibilidade(Momento::Rolagem);
}

void TF_LotesRastreadosD7::MainTableAfterOpen(data::Query& q) {
    TF_EntryGrid5::MainTableAfterOpen(q);
    // Values show with thousands separators and two decimals, as in 1,234.50.
    q.FieldByName("VALOR_GTA").SetDisplayFormat("##,###,##0.00");
}

// The callback gets the row's tick as 0 or 1 and returns the new tick, or nothing to leave the row
// alone. Rows without a NUMERO_GTA are skipped, and each changed row is edited and posted on its
// own.
void TF_LotesRastreadosD7::Marca(const std::function<std::optional<int>(int atual)>& marca) {
    if (!MainTable.Active()) return;
    MainTable.First();  // a pending edit is posted while the controls still follow the list
    PercorreSemControles([&] {
        for (; !MainTable.Eof(); MainTable.Next()) {
            if (MainTable.FieldByName("NUMERO_GTA").AsString().isEmpty()) continue;
            const std::optional<int> nova = marca(core::isOne(MainTable.FieldByName("FLAG").Value()) ? 1 : 0);
            if (!nova) continue;
            MainTable.Edit();
            MainTable.FieldByName("FLAG").SetAsInteger(*nova);
            MainTable.Post();  // a refusal ends the walk on its row
        }
    });
}

// Remembers the grid's selected column, holds the controls and runs the walk; the scope guard
// releases them even when a post throws.
void TF_LotesRastreadosD7::PercorreSemControles(const std::function<void()>& passeio) {
    // Every control bound to the list, the hidden detail screen's too, would
    // show each row the walk passes; they show the row it ends on instead.
    colunaRetida_ = cxGrid3->SelectedIndex();
    MainTable.DisableControls();
    controlesRetidos_ = true;
    const auto libera = qScopeGuard([this] { LiberaControles(); });
    passeio();
}

// std::exchange makes a second call do nothing: MainTableBeforePost may release during a walk, and
// the scope guard then finds nothing left to release.
void TF_LotesRastreadosD7::LiberaControles() {
    if (!std::exchange(controlesRetidos_, false)) return;
    MainTable.EnableControls();
    cxGrid3->SetSelectedIndex(colunaRetida_);  // the grid starts again from its first column otherwise
}

// Ticks only unticked rows; ticked rows are not posted again.
void TF_LotesRastreadosD7::b_SelecionarTodosClick() {
    Marca([](int atual) -> std::optional<int> {
        if (atual == 0) return 1;
        return std::nullopt;
    });
}

// Unticks only ticked rows.
void TF_LotesRastreadosD7::b_DesmarcarTodosClick() {
    Marca([](int atual) -> std::optional<int> {
        if (atual == 1) return 0;
        return std::nullopt;
    });
}

// Every row with a permit number is flipped and posted.
void TF_LotesRastreadosD7::b_InverterSelecaoClick() {
    Marca([](int atual) -> std::optional<int> { return atual == 1 ? 0 : 1; });
}

// A pending edit is posted first so the last tick counts. The ticked rows of an open list fill
// Q_Relatorio's IN clause; a closed list clears it with 0. Q_Relatorio is reopened so it reads
// that clause.
void TF_LotesRastreadosD7::B_PrintClick() {
    TF_EntryGrid5::B_PrintClick();  // names no grid: lists nothing
    if (EmEdicao(MainTable)) MainTable.Post();
    if (MainTable.Active())
        PercorreSemControles([this] { MarcadosNaClausulaIn(MainTable); });
    else LimpaClausulaIn(0);
    Q_Relatorio.Close();
    Q_Relatorio.Open();
    TF_Preview preview(this);  // released on every path
    preview.Execute(ppReport1);
}

// Tag marks the logo as tried: it is set to 1 before loading, so the logo is read at most once,
// even when the read fails.
void TF_LotesRastreadosD7::ppReport1BeforePrint() {
    if (!ppImage2->Enabled || ppImage2->Tag != 0) return;
    ppImage2->Tag = 1;
    // a logo that cannot be read leaves the picture empty, without a word
    if (std::unique_ptr<QImage> logo = LogotipoEmpresa()) ppImage2->Picture = logo->copy();
}

// Only the argument's low byte sets modality: 0x100 gives a modeless screen and 0x101 a modal one.
void MostraLotesRastreados(std::uintptr_t modal) {
    auto* tela = new TF_LotesRastreadosD7(LibraryApplication());
    F_LotesRastreadosD7 = tela;
    // the global never outlives the screen it names
    QObject::connect(tela, &QObject::destroyed, [tela] {
        // A later screen may have taken the global; only the screen it still names clears it.
        if (F_LotesRastreadosD7 == tela) F_LotesRastreadosD7 = nullptr;
    });
    // the clock warning is a standard box: its title follows the language table
    MostraFormularioPrincipal(tela, (modal & 0xFF) != 0, DataServidor, MsgCaption(ui::MsgIcon::Warning));
}
