/*
 * Edit screen for one permit (GTA) row of the traced-lots list. Almost every field it shows is
 * bound to the list's MainTable through DS_MainTable, so the list's current row is the row edited
 * here. The DIA rows are held in their own dataset, Q_Dia, which keeps cached updates. When the
 * form is shown, the MODELO choice picks which of the two model pages is visible. The DIA tab
 * appears only when the total received is not zero, and every control is locked or unlocked by
 * FECHADO. Closing the form runs the list's search again. Import and transfer are handed to
 * outside routines, which get callbacks that save the permit and reload the DIA rows.
 */
#include "tracedlots/lots/U_LotesRastreadosD7Detalhe.h"

#include "platform/core/exception.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_choices.h"
#include "platform/ui/db_edits.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/kept_view.h"
#include "platform/ui/menu.h"
#include "platform/ui/paused_controls.h"
#include "platform/ui/tool_bar.h"
#include "tracedlots/framework/C_Form5.h"
#include "tracedlots/framework/C_PesquisaGlobal5.h"
#include "tracedlots/lots/U_ImportaPreSumario.h"
#include "tracedlots/lots/U_LotesRastreadosD7.h"
#include "tracedlots/lots/U_LotesRastreadosD7DetalheDia.h"
#include "tracedlots/lots/U_LotesRastreadosD7Detalhe_Sql.h"
#include "tracedlots/lots/U_LotesRastreadosTransferir.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace lotesrastreados;

namespace {
// Every query this screen owns is pointed at this database name in the constructor.
const char* const kDatabase = "Data_Base";
// The key-down handlers check this value alongside Qt::Key_F3, so either key code opens the
// lookup.
constexpr int kF3 = 114;

// True only for a non-null query in Edit or Insert. Callers call Edit() only when this is false,
// so a row being inserted is not switched into edit.
bool editando(const data::Query* q) {
    return q && (q->State() == data::DataSetState::Edit || q->State() == data::DataSetState::Insert);
}

// A data control placed and bound to its column.
template <class T> T* liga(T* control, int x, int y, int w, data::DataSource* source, const char* field, int h = 22) {
    // Geometry first, then source, then field. The same control is returned so that creating,
    // placing and binding fit in one expression; h defaults to 22, and text displays pass 18.
    control->setGeometry(x, y, w, h);
    control->SetDataSource(source);
    control->SetDataField(field);
    return control;
}

// A caption of fixed height 18 whose parent owns it, so callers that only place text can drop the
// returned pointer.
QLabel* rotulo(const QString& texto, QWidget* parent, int x, int y, int w = 120) {
    auto* l = new QLabel(texto, parent);
    l->setGeometry(x, y, w, 18);
    return l;
}
}  // namespace

// Builds in this order: the queries, the toolbar buttons, the header, the pages and the DIA
// sub-form. The pages are added as 072006, 011995, DIA, then the disqualification motives.
TF_LotesRastreadosD7Detalhe::TF_LotesRastreadosD7Detalhe(TF_LotesRastreadosD7* lista)
    : TF_DetailGrid5(lista), lista_(lista) {
    setObjectName("F_LotesRastreadosD7Detalhe");
    SetCaption("Lotes Rastreados Detalhes");
    resize(900, 665);

    // All six owned queries share the one database; Q_Dia gets its own SQL, update object and
    // fields below.
    for (data::Query* q : {&Q_Dia, &Q_Pesquisa, &Q_LoteAbate, &Q_Transsacao, &Q_Rastreabilidade, &Q_VerificaDiaAbate})
        q->SetDatabaseName(kDatabase);
    // A trivial query that FormShow closes and reopens on each showing.
    Q_Transsacao.SQL = {"select 1 from dual"};
    Q_LoteAbate.SQL = SqlLoteAbate();
    Q_Rastreabilidade.SQL = SqlRastreabilidade();
    Q_VerificaDiaAbate.SQL = SqlVerificaDiaAbate();
    Q_Dia.Name = "Q_Dia";
    Q_Dia.SQL = SqlDia();
    // With cached updates and upd_Dia as update object, DIA edits stay in Q_Dia. B_GravaClick and
    // B_SairClick post an edit in progress before handing over to the base.
    Q_Dia.CachedUpdates = true;
    PreparaUpdDia(upd_Dia);
    Q_Dia.UpdateObject = &upd_Dia;
    DeclaraCamposDia(Q_Dia);
    // These handlers capture this, which is why the destructor clears them.
    Q_Dia.AfterInsert = [this](data::Query& q) { Q_DiaAfterInsert(q); };
    Q_Dia.BeforePost = [this](data::Query& q) { Q_DiaBeforePost(q); };
    Q_Dia.AfterPost = [this](data::Query& q) { Q_DiaAfterPost(q); };
    Q_Dia.AfterScroll = [this](data::Query& q) { Q_DiaAfterScroll(q); };

    // toolbar: after the base's buttons
    // the longer captions get the room they need, each before the next button is placed
    b_Desclassifica = BotaoModelo(ToolBar1, "b_Desclassifica", "&Desclassificar Lote", "Desclassificar Lote");
    b_Desclassifica->setFixedWidth(130);
    B_ImportarPreSumario = BotaoModelo(ToolBar1, "B_ImportarPreSumario", "Importar Pré-Sumário", "Importar Pré Sumário");
    B_ImportarPreSumario->setFixedWidth(140);
    btnFechar = BotaoModelo(ToolBar1, "btnFechar", "&Fechar", "Fechar / Reabrir GTA");
    b_Desclassifica->OnClick = [this] { b_DesclassificaClick(); };
    B_ImportarPreSumario->OnClick = [this] { B_ImportarPreSumarioClick(); };
    btnFechar->OnClick = [this] { btnFecharClick(); };
    // Save and exit are replaced by this screen's versions, which post an open DIA edit first.
    B_Grava->OnClick = [this] { B_GravaClick(); };
    B_Sair->OnClick = [this] { B_SairClick(); };

    // The header binds to lista_->DS_MainTable, so lista_ has to be set (it is, in the initializer
    // list) before this runs.
    criaCabecalho();

    PageControlGTA = new QTabWidget(this);
    PageControlGTA->setObjectName("PageControlGTA");
    PageControlGTA->setGeometry(5, 225, 890, 435);
    // The JUL/2006 page keeps plain control names and has four age bands. The JAN/1995 page
    // suffixes every name with "_011995" and has five bands.
    pagina072006_ = criaPaginaModelo("", {"Até 12 meses", "13 - 24 meses", "25 - 36 meses", "+ 36 meses"});
    pagina011995_ =
        criaPaginaModelo("_011995", {"Até 4 meses", "4 - 12 meses", "12 - 24 meses", "24 - 36 meses", "+ 36 meses"});
    TabGuia072006 = pagina072006_.pagina;
    TabGuia072006->setObjectName("TabGuia072006");
    TabGuia011995 = pagina011995_.pagina;
    TabGuia011995->setObjectName("TabGuia011995");
    PageControlGTA->addTab(TabGuia072006, "Guia de Trânsito Animal");
    PageControlGTA->addTab(TabGuia011995, "Guia de Trânsito Animal");
    criaPaginaDia();
    PageControlGTA->addTab(TabSheet2, "              D.I.A.            ");
    tabMotivos = new QWidget;
    tabMotivos->setObjectName("tabMotivos");
    PageControlGTA->addTab(tabMotivos, "Motivos Desclassificação Lote");
    criaDesclassificacao();
    // These start as the 072006 page's edits; AtualizaPaginasModelo repoints them to whichever
    // model page is on screen.
    DBEditOUTRO_DESCRICAO = pagina072006_.outroDescricao;
    DBEditVACINA_OUTRA_DESCRICAO = pagina072006_.vacinaOutraDescricao;
    // Tab changes made by code set mudandoPagina_, so only a user's switch reaches
    // PageControlGTAChange, and it runs inside ui::Guard.
    connect(PageControlGTA, &QTabWidget::currentChanged, this, [this] {
        if (!mudandoPagina_) ui::Guard([this] { PageControlGTAChange(); });
    });

    // Owned by this form and deleted in FormDestroy.
    F_LotesRastreadosD7DetalheDia = new TF_LotesRastreadosD7DetalheDia(this);

    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
    FirstTabField = DBEdit1;
    MensagemAlteradoPorOutro = QString::fromUtf8(
        "Outro usuário alterou esta GTA depois que ela foi lida. "
        "Nada foi gravado: a GTA será lida novamente.");
    // The base's reload hook is set to releGTA, which reopens MainTable and finds this permit
    // again by ID_GTA.
    LeRegistroNovamente = [this] { releGTA(); };
    // the list's every search moves the row under this hidden form: its fields
    // are shown again when it is shown, not on each move
    // nor while the list searches again as it closes
    ui::PauseControlsWhileHidden(*this, [this] { return fechando_; });
}

TF_LotesRastreadosD7Detalhe::~TF_LotesRastreadosD7Detalhe() {
    // Deletes the DIA sub-form before this form's own members, Q_Dia among them, are destroyed.
    FormDestroy();
    // the handlers name this screen's members; the queries outlive neither
    Q_Dia.AfterInsert = Q_Dia.BeforePost = Q_Dia.AfterPost = Q_Dia.AfterScroll = nullptr;
}

// The pointer is cleared after the delete, so a second call deletes nothing.
void TF_LotesRastreadosD7Detalhe::FormDestroy() {
    // before the DIA dataset it binds to goes
    delete F_LotesRastreadosD7DetalheDia;
    F_LotesRastreadosD7DetalheDia = nullptr;
}

// The company name comes from the list's DS_Empresa; the receipt, the order and every permit field
// come from the list's current row.
void TF_LotesRastreadosD7Detalhe::criaCabecalho() {
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setGeometry(5, 46, 890, 175);
    data::DataSource* ds = &lista_->DS_MainTable;

    rotulo("Empresa", Panel1, 8, 6);
    DBText4 = liga(new ui::DBText("DBText4", Panel1), 8, 24, 330, &lista_->DS_Empresa, "RAZAO_SOCIAL", 18);
    rotulo("Recebimento", Panel1, 350, 6);
    DBText1 = liga(new ui::DBText("DBText1", Panel1), 350, 24, 100, ds, "ID_RECEBIMENTO_GADO", 18);
    rotulo("Ordem Compra", Panel1, 460, 6);
    DBText3 = liga(new ui::DBText("DBText3", Panel1), 460, 24, 100, ds, "ID_ORDEM_COMPRA_GADO", 18);

    // A DBEdit on Panel1, bound to the current row at the default height of 22.
    auto edit = [&](const char* nome, const char* coluna, int x, int y, int w) {
        return liga(new ui::DBEdit(nome, Panel1), x, y, w, ds, coluna);
    };
    // each caption names the field under it
    QLabel* legenda = rotulo("Número GTA", Panel1, 8, 48);
    DBEdit1 = edit("DBEdit1", "NUMERO_GTA", 8, 66, 100);
    ui::NameByCaption(DBEdit1, legenda);
    legenda = rotulo("Série", Panel1, 115, 48, 40);
    DBEdit34 = edit("DBEdit34", "SERIE", 115, 66, 40);
    ui::NameByCaption(DBEdit34, legenda);
    // Series takes at most two characters; DBEdit34KeyPress filters and uppercases each one.
    DBEdit34->setMaxLength(2);
    ui::events(DBEdit34).OnKeyPress = [this](QChar& key) { DBEdit34KeyPress(key); };
    legenda = rotulo("UF", Panel1, 162, 48, 40);
    DBEdit35 = edit("DBEdit35", "UF_GTA", 162, 66, 40);
    ui::NameByCaption(DBEdit35, legenda);
    // Every typed key is uppercased before it reaches the state field.
    ui::events(DBEdit35).OnKeyPress = [](QChar& key) { key = key.toUpper(); };
    ui::events(DBEdit35).OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { DBEdit35KeyDown(key, shift); };
    ui::events(DBEdit35).OnExit = [this] { DBEdit35Exit(); };
    SpeedButton1 = new ui::SpeedButton("SpeedButton1", "...", Panel1);
    SpeedButton1->setGeometry(204, 66, 24, 22);
    SpeedButton1->OnClick = [this] { SpeedButton1Click(); };
    legenda = rotulo("Data Emissão", Panel1, 235, 48);
    cxDBDataEmissao = liga(new ui::DBDateEdit("cxDBDataEmissao", Panel1), 235, 66, 95, ds, "DATA_EMISSAO");
    ui::NameByCaption(cxDBDataEmissao, legenda);
    legenda = rotulo("Data Validade", Panel1, 337, 48);
    cxDBDataValidade = liga(new ui::DBDateEdit("cxDBDataValidade", Panel1), 337, 66, 95, ds, "DATA_VALIDADE");
    ui::NameByCaption(cxDBDataValidade, legenda);
    // CarregaSequenciaLote hides or shows this label and its combo by the CADASTRAR_GTA_LOTE_ABATE
    // parameter.
    lblSeqLote = rotulo("Seq. Lote", Panel1, 440, 48);
    lblSeqLote->setObjectName("lblSeqLote");
    cmbSeqLote = new ui::DBLookupComboBox("cmbSeqLote", Panel1);
    ui::NameByCaption(cmbSeqLote, lblSeqLote);
    cmbSeqLote->setGeometry(440, 66, 80, 22);
    // The list comes from DS_LoteAbate, keyed by ID_LOTE_ABATE and showing SEQUENCIA. The combo is
    // not bound to MainTable, so cmbSeqLoteCloseUp writes the chosen key into ID_LOTE_ABATE.
    cmbSeqLote->SetListSource(&DS_LoteAbate, "ID_LOTE_ABATE", "SEQUENCIA");
    cmbSeqLote->OnClick = [this] { cmbSeqLoteCloseUp(); };
    legenda = rotulo("NF. Produtor", Panel1, 528, 48);
    DBEdit19 = edit("DBEdit19", "NUMERO_NOTA_FISCAL_PRODUTOR", 528, 66, 90);
    ui::NameByCaption(DBEdit19, legenda);
    ui::events(DBEdit19).OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { DBEdit19KeyDown(key, shift); };
    ui::events(DBEdit19).OnExit = [this] { DBEdit19Exit(); };
    b_Nota = new ui::SpeedButton("b_Nota", "...", Panel1);
    b_Nota->setGeometry(620, 66, 24, 22);
    b_Nota->OnClick = [this] { b_NotaClick(); };

    DBRadioGroup3 = new ui::DBRadioGroup("DBRadioGroup3", "Modelo Vigente a partir de", Panel1);
    DBRadioGroup3->setGeometry(8, 94, 230, 75);
    // Item 0 stores "011995" and item 1 stores "072006". AtualizaPaginasModelo reads ItemIndex()
    // == 0 as the 1995 model.
    DBRadioGroup3->SetItems({"JAN/1995", "JUL/2006"}, {"011995", "072006"});
    DBRadioGroup3->SetDataSource(ds);
    DBRadioGroup3->SetDataField("MODELO");
    DBRadioGroup3->OnClick = [this] { DBRadioGroup3Click(); };
    legenda = rotulo("Valor GTA", Panel1, 250, 100);
    DBEdit33 = edit("DBEdit33", "VALOR_GTA", 250, 118, 90);
    ui::NameByCaption(DBEdit33, legenda);
    legenda = rotulo("Cód. Estabelecimento", Panel1, 350, 100, 150);
    edtCodEstabelecimento = edit("edtCodEstabelecimento", "CODIGO_ESTAB_ORIGEM", 350, 118, 150);
    ui::NameByCaption(edtCodEstabelecimento, legenda);

    // A red banner, hidden until FormShow finds the row disqualified.
    Panel4 = new QFrame(Panel1);
    Panel4->setObjectName("Panel4");
    Panel4->setGeometry(660, 96, 220, 46);
    auto* aviso = new QLabel("Lote Desclassificado", Panel4);
    aviso->setGeometry(0, 0, 220, 46);
    aviso->setAlignment(Qt::AlignCenter);
    aviso->setStyleSheet("color: red; font-weight: bold; font-size: 14pt;");
    Panel4->hide();
}

// Builds one model page with no parent until addTab takes it. Every name passes through nome, so
// the 1995 page's controls end in "_011995". Returns the page, the fifth band's caption and the
// two description edits.
TF_LotesRastreadosD7Detalhe::PaginaModelo TF_LotesRastreadosD7Detalhe::criaPaginaModelo(const QString& sufixo,
                                                                                   const QStringList& faixas) {
    PaginaModelo p;
    p.pagina = new QWidget;
    data::DataSource* ds = &lista_->DS_MainTable;
    auto nome = [&](const QString& base) { return base + sufixo; };
    auto edit = [&](const QString& n, const char* coluna, QWidget* pai, int x, int y, int w) {
        return liga(new ui::DBEdit(nome(n), pai), x, y, w, ds, coluna);
    };
    auto grupo = [&](const char* titulo, int x, int y, int w, int h) {
        auto* g = new QGroupBox(titulo, p.pagina);
        g->setGeometry(x, y, w, h);
        return g;
    };

    auto* especie = new ui::DBRadioGroup(nome("DBRadioGroup1"), "Espécie Animal", p.pagina);
    especie->setGeometry(8, 8, 150, 130);
    especie->SetItems({"Bovina", "Suína", "Ovina", "Equina", "Bubalina"}, {"B", "S", "O", "E", "L"});
    especie->SetDataSource(ds);
    especie->SetDataField("ESPECIE_ANIMAL");
    QGroupBox* marca = grupo("Marca do Rebanho", 8, 142, 150, 50);
    edit("DBEdit2", "MARCA_REBANHO", marca, 8, 20, 134);

    // the band edits run the totals on exit, except the fifth band's
    QGroupBox* faixa = grupo("Faixa Etária, Sexo e Quantidade", 166, 8, 300, 184);
    rotulo("M", faixa, 150, 18, 60);
    rotulo("F", faixa, 220, 18, 60);
    // Counts the band edit names: with four bands, FAIXA1_M is DBEdit3, FAIXA1_F is DBEdit4, and
    // so on up to DBEdit10.
    int edicao = 3;  // DBEdit3 to DBEdit10
    for (int i = 0; i < 5; ++i) {
        const bool quinta = i == 4;
        // The 072006 page passes four captions, so the loop stops at i = 4 and that page has no
        // fifth-band controls.
        if (i >= faixas.size()) break;
        QLabel* l = rotulo(faixas[i], faixa, 8, 38 + i * 24, 135);
        const QByteArray m = QStringLiteral("FAIXA%1_M").arg(i + 1).toLatin1();
        const QByteArray f = QStringLiteral("FAIXA%1_F").arg(i + 1).toLatin1();
        // For i = 1 the edits bind FAIXA2_M and FAIXA2_F, and they sit 24 pixels below the first
        // band.
        ui::DBEdit* em = edit(quinta ? "DBEditFAIXA5_M" : QStringLiteral("DBEdit%1").arg(edicao++), m.constData(), faixa,
                              150, 36 + i * 24, 60);
        ui::DBEdit* ef = edit(quinta ? "DBEditFAIXA5_F" : QStringLiteral("DBEdit%1").arg(edicao++), f.constData(), faixa,
                              220, 36 + i * 24, 60);
        // The fifth band's caption is kept in p.faixa5; its edits get no exit handler and so do
        // not recompute the totals.
        if (quinta) {
            p.faixa5 = l;
            continue;
        }
        for (ui::DBEdit* e : {em, ef}) ui::events(e).OnExit = [this] { CalculaTotaisFaixas(); };
    }
    rotulo("Totais", faixa, 8, 158, 135);
    int total = 0;
    // Greyed, disabled edits for the three totals, placed 70 pixels apart. Only TOTAL_MACHO and
    // TOTAL_FEMEA are computed on this screen.
    for (const char* coluna : {"TOTAL_MACHO", "TOTAL_FEMEA", "TOTAL_RECEBIDO"}) {
        ui::DBEdit* e = edit(QStringLiteral("DBEdit%1").arg(coluna), coluna, faixa, 80 + total * 70, 156, 60);
        e->setStyleSheet("background: #d4d4d4;");
        ui::SetEnabled(e, false);
        ++total;
    }

    QGroupBox* destino = grupo("Destino - Guia de Recolhimento", 8, 196, 458, 50);
    edit("DBEdit11", "GUIA_RECOLHIMENTO", destino, 8, 20, 440);

    QGroupBox* procedencia = grupo("Procedência", 474, 8, 400, 130);
    int linha = 0;
    // Read-only texts; DBEdit19Exit fills them from the invoice lookup.
    for (auto [titulo, coluna] : {std::pair{"Proprietário", "PECUARISTA"}, std::pair{"Propriedade Rural", "PROPRIEDADE_RURAL"},
                                  std::pair{"Município", "CIDADE"}, std::pair{"Estado", "UF"}}) {
        rotulo(titulo, procedencia, 8, 22 + linha * 24, 110);
        liga(new ui::DBText(nome(QStringLiteral("DBText%1").arg(coluna)), procedencia), 120, 22 + linha * 24, 270, ds,
             coluna, 18);
        ++linha;
    }

    auto caixa = [&](const QString& n, const QString& titulo, const char* coluna, QWidget* pai, int x, int y) {
        return liga(new ui::DBCheckBox(nome(n), titulo, pai), x, y, 150, ds, coluna, 20);
    };
    QGroupBox* exame = grupo("Atestado de Exame", 474, 142, 400, 104);
    caixa("DBCheckBox1", "Brucelose", "BRUCELOSE", exame, 8, 20);
    caixa("DBCheckBox2", "Tuberculose", "TUBERCULOSE", exame, 8, 42);
    caixa("DBCheckBox3", "AIE", "AIE", exame, 8, 64);
    // The OUTRO box has no caption of its own; its description edit sits beside it, and leaving
    // that edit sets the box.
    caixa("DBCheckBoxOUTRO", "", "OUTRO", exame, 170, 20)->setFixedWidth(20);
    p.outroDescricao = edit("DBEditOUTRO_DESCRICAO", "OUTRO_DESCRICAO", exame, 194, 18, 196);
    ui::events(p.outroDescricao).OnExit = [this] { DBEditOUTRO_DESCRICAOExit(); };

    QGroupBox* vacina = grupo("Vacinação", 8, 250, 866, 150);
    int v = 0;
    auto data = [&](const QString& n, const char* coluna, int x, int y) {
        return liga(new ui::DBDateEdit(nome(n), vacina), x, y, 95, ds, coluna);
    };
    // Four vaccines, each with a check box and a date. The row after them (v = 4) is the other
    // vaccine, which also gets a description edit.
    for (auto [titulo, coluna, dataColuna] :
         {std::tuple{"Febre Aftosa", "VACINA_FEBRE_AFTOSA", "DATA_FEBRE_AFTOSA"},
          std::tuple{"Peste Suína Clássica", "VACINA_PESTE_SUINA", "DATA_PESTE_SUINA"},
          std::tuple{"Brucelose", "VACINA_BRUCELOSE", "DATA_BRUCELOSE"},
          std::tuple{"Doença de Marek", "VACINA_MAREK", "DATA_MAREK"}}) {
        caixa(QStringLiteral("DBCheckBox%1").arg(coluna), titulo, coluna, vacina, 8, 22 + v * 24)->setFixedWidth(170);
        data(QStringLiteral("cxDB%1").arg(dataColuna), dataColuna, 190, 20 + v * 24);
        ++v;
    }
    caixa("DBCheckBoxVACINA_OUTRA", "", "VACINA_OUTRA", vacina, 8, 22 + v * 24)->setFixedWidth(20);
    data("cxDBDATA_OUTRA", "DATA_OUTRA", 190, 20 + v * 24);
    p.vacinaOutraDescricao = edit("DBEditVACINA_OUTRA_DESCRICAO", "VACINA_OUTRA_DESCRICAO", vacina, 295, 20 + v * 24, 300);
    ui::events(p.vacinaOutraDescricao).OnExit = [this] { DBEditVACINA_OUTRA_DESCRICAOExit(); };
    return p;
}

// A fixed-height strip of buttons above the DIA grid, both in a vertical layout. The buttons are
// placed left to right, 118 pixels apart.
void TF_LotesRastreadosD7Detalhe::criaPaginaDia() {
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName("TabSheet2");
    auto* layout = new QVBoxLayout(TabSheet2);
    PanelBotoesDia = new QFrame(TabSheet2);
    PanelBotoesDia->setObjectName("PanelBotoesDia");
    PanelBotoesDia->setFixedHeight(30);
    layout->addWidget(PanelBotoesDia);
    int x = 0;
    auto botao = [&](const char* nome, const char* titulo, std::function<void()> clique) {
        auto* b = new ui::SpeedButton(nome, titulo, PanelBotoesDia);
        b->setGeometry(x, 2, 115, 26);
        x += 118;
        b->OnClick = std::move(clique);
        return b;
    };
    B_Exclui = botao("B_Exclui", "Exclui D.I.A.", [this] { B_ExcluiClick(); });
    B_Adiciona = botao("B_Adiciona", "Adiciona D.I.A.", [this] { B_AdicionaClick(); });
    b_tranferir = botao("b_tranferir", "Transferir D.I.A.", [this] { b_tranferirClick(); });
    B_AlteraDIA = botao("B_AlteraDIA", "Altera D.I.A.", [this] { B_AlteraDIAClick(); });
    b_SelecionarTodos = botao("b_SelecionarTodos", "Selecionar Todos", [this] { b_SelecionarTodosClick(); });
    b_DesmarcarTodos = botao("b_DesmarcarTodos", "Desmarcar Todos", [this] { b_DesmarcarTodosClick(); });
    b_InverterSelecao = botao("b_InverterSelecao", "Inverter Seleção", [this] { b_InverterSelecaoClick(); });

    DTVDia = new ui::DBGrid("DTVDia", TabSheet2);
    layout->addWidget(DTVDia);
    DTVDia->SetDataSource(&ds_Dia);
    DTVDia->TabMovesCells = true;
    // The check columns store "1" when ticked and "0" when not.
    DTVDia->AddColumn("TRANSFERIR", "..").AsCheck("1", "0").SetWidth(30);
    DTVDia->AddColumn("NUMERO_DIA", "Documento de Identificação Animal").SetReadOnly(true).SetWidth(140);
    colDesclassificado_ = &DTVDia->AddColumn("DESCLASSIFICADO", "Desclassificado").AsCheck("1", "0").SetWidth(95);
    // CODIGO is set up as a button column with an empty action and is hidden; its pointer is kept
    // in colCodigo_.
    colCodigo_ = &DTVDia->AddColumn("CODIGO", "Código").AsButton([] {});
    colCodigo_->SetVisible(false);
    DTVDia->AddColumn("MOTIVOS_DESCLAS", "Motivo").AsMemo().SetWidth(100);
    DTVDia->AddColumn("DATA_NASCIMENTO", "Data Nascimento").SetWidth(95);
    DTVDia->AddColumn("IDADE_MESES", "Idade (Meses)").SetWidth(85);
    DTVDia->AddColumn("DESCRICAO_SEXO", "Sexo").SetWidth(70);
    DTVDia->AddColumn("DESCRICAO_RACA", "Raça").SetWidth(110);
    DTVDia->AddColumn("RESULTADO_CLASSIFICACAO", "Curral").SetWidth(55);
    DTVDia->AddColumn("ID_DIA").SetVisible(false);
    DTVDia->AddColumn("SEQUENCIA_ABATE", "Seq. Abate").SetReadOnly(true).SetWidth(75);
    DTVDia->SetFooterCount("NUMERO_DIA", "Total : 0,");
    // The grid's popup entries run the same add, modify and delete handlers as the strip's
    // buttons.
    ui::events(DTVDia).PopupMenu = PopupMenu2;
    Adiciona1->OnClick = [this] { B_AdicionaClick(); };
    Modifica1->OnClick = [this] { B_AlteraDIAClick(); };
    Exclui1->OnClick = [this] { B_ExcluiClick(); };
}

// Every read and write on this screen goes through here to the list's MainTable, so each one acts
// on the list's current row.
data::Field& TF_LotesRastreadosD7Detalhe::campo(const char* nome) const {
    return MainTable->FieldByName(nome);
}

// Closed only when FECHADO reads as 1; any other value counts as open.
bool TF_LotesRastreadosD7Detalhe::fechado() const {
    return campo("FECHADO").AsFloat() == 1;
}

// ---------------------------------------------------------------------------
// Showing, pages, state

void TF_LotesRastreadosD7Detalhe::FormShow() {
    // Brings the controls paused while the form was hidden up to the current row before the base's
    // showing runs.
    ui::CatchUpControls(*this);
    TF_DetailGrid5::FormShow();
    vDesabilitaScroll = false;
    if (ReabreMotivos) ReabreMotivos();
    CarregaSequenciaLote();
    registroDIA = {};
    ui::SetVisible(B_Novo, false);
    {
        // The flag is set only for this block, so hiding or showing the DIA tab does not run
        // PageControlGTAChange.
        const QScopedValueRollback guarda(mudandoPagina_, true);
        // The DIA tab is offered only when something was received; a total of zero hides it.
        PageControlGTA->setTabVisible(PageControlGTA->indexOf(TabSheet2), campo("total_recebido").AsFloat() != 0);
    }
    AtualizaPaginasModelo();
    const bool desclassificado = campo("Desclassificado").AsFloat() == 1;
    b_Desclassifica->setText(desclassificado ? "&Classificar Lote" : "&Desclassificar Lote");
    ui::SetVisible(Panel4, desclassificado);
    // Reopened on every showing.
    Q_Transsacao.Close();
    Q_Transsacao.Open();
    // Runs last, after the pages are chosen, so the lock covers whatever is on screen.
    AtualizaEstadoFechamento();
}

// With ItemIndex 0 the 011995 page is shown and made current, and the 072006 page is hidden. Any
// other index, including no choice at all, shows 072006 instead.
void TF_LotesRastreadosD7Detalhe::AtualizaPaginasModelo() {
    const QScopedValueRollback guarda(mudandoPagina_, true);
    const bool jan1995 = DBRadioGroup3->ItemIndex() == 0;
    const PaginaModelo& ativa = jan1995 ? pagina011995_ : pagina072006_;
    const PaginaModelo& outra = jan1995 ? pagina072006_ : pagina011995_;
    PageControlGTA->setTabVisible(PageControlGTA->indexOf(ativa.pagina), true);
    PageControlGTA->setCurrentWidget(ativa.pagina);
    PageControlGTA->setTabVisible(PageControlGTA->indexOf(outra.pagina), false);
    // The motives tab is shown only for a disqualified row.
    PageControlGTA->setTabVisible(PageControlGTA->indexOf(tabMotivos), campo("DESCLASSIFICADO").AsFloat() == 1);
    // the list's rules focus the descriptions of the page on screen
    DBEditOUTRO_DESCRICAO = ativa.outroDescricao;
    DBEditVACINA_OUTRA_DESCRICAO = ativa.vacinaOutraDescricao;
}

// For a closed permit, every control in the header, the model pages and the DIA page is disabled,
// and its edits are set read-only.
void TF_LotesRastreadosD7Detalhe::AtualizaEstadoFechamento() {
    const bool aberto = !fechado();
    btnFechar->setText(aberto ? "&Fechar" : "&Reabrir");
    for (QWidget* c : {static_cast<QWidget*>(Panel1), TabGuia072006, TabGuia011995, TabSheet2, static_cast<QWidget*>(PanelBotoesDia)}) {
        HabilitaControles(c, aberto);
        // a data edit shows its field again on every change; its own flag keeps it read-only then
        for (ui::DBEdit* e : c->findChildren<ui::DBEdit*>()) e->Link.ReadOnly = !aberto;
    }
    DTVDia->SetReadOnly(!aberto);
    // btnFechar is not in this list, so a closed permit can still be reopened.
    for (ui::SpeedButton* b : {B_Adiciona, B_AlteraDIA, B_Exclui, b_tranferir, b_Desclassifica, B_ImportarPreSumario})
        ui::SetEnabled(b, aberto);
}

// Sums the five bands for each sex from the row, even on the page with four bands. For example,
// males 2, 3, 0, 1, 0 give TOTAL_MACHO 6.
void TF_LotesRastreadosD7Detalhe::CalculaTotaisFaixas() {
    double machos = 0, femeas = 0;
    for (int i = 1; i <= 5; ++i) {
        machos += campo(QStringLiteral("FAIXA%1_M").arg(i).toLatin1().constData()).AsFloat();
        femeas += campo(QStringLiteral("FAIXA%1_F").arg(i).toLatin1().constData()).AsFloat();
    }
    // Editing starts only when needed; an insert in progress stays an insert.
    if (!editando(MainTable)) MainTable->Edit();
    campo("TOTAL_MACHO").SetAsFloat(machos);
    campo("TOTAL_FEMEA").SetAsFloat(femeas);
}

void TF_LotesRastreadosD7Detalhe::DBRadioGroup3Click() {
    AtualizaPaginasModelo();
}

void TF_LotesRastreadosD7Detalhe::DBEditOUTRO_DESCRICAOExit() {
    marcaSeDescrito("OUTRO", "OUTRO_DESCRICAO");
}

void TF_LotesRastreadosD7Detalhe::DBEditVACINA_OUTRA_DESCRICAOExit() {
    marcaSeDescrito("VACINA_OUTRA", "VACINA_OUTRA_DESCRICAO");
}

// Sets the box to "1" when the description holds a value and to "0" when it is null. It returns
// before starting an edit when the box already matches.
void TF_LotesRastreadosD7Detalhe::marcaSeDescrito(const char* caixa, const char* descricao) {
    const QString valor = campo(descricao).IsNull() ? "0" : "1";
    if (campo(caixa).AsString() == valor) return;
    if (!editando(MainTable)) MainTable->Edit();
    campo(caixa).SetAsString(valor);
}

// Runs after the current focus change ends. The QPointer skips a control that was deleted
// meanwhile, and the move is also skipped when the form is hidden or the control cannot take
// focus.
void TF_LotesRastreadosD7Detalhe::volteFocoPara(QWidget* control) {
    // after the focus move under way has ended, or it would land elsewhere
    QPointer<QWidget> alvo(control);
    QTimer::singleShot(0, this, [this, alvo] {
        if (alvo && isVisible() && ui::CanFocus(alvo)) ui::Guard([&] { SetFocus(alvo); });
    });
}

// ---------------------------------------------------------------------------
// Series, state, invoice, lot

void TF_LotesRastreadosD7Detalhe::DBEdit34KeyPress(QChar& Key) {
    // An empty QChar drops the key; accepted keys are uppercased.
    if (!AceitaCaractereSerie(Key)) Key = QChar();
    else Key = Key.toUpper();
}

void TF_LotesRastreadosD7Detalhe::DBEdit35KeyDown(int& Key, Qt::KeyboardModifiers) {
    if (Key == kF3 || Key == Qt::Key_F3) SpeedButton1Click();
}

// An empty lookup result leaves the field as it was. A chosen state is written and then checked
// the same way leaving the field is.
void TF_LotesRastreadosD7Detalhe::SpeedButton1Click() {
    SetFocus(DBEdit35);
    const core::Variant uf = F_PesquisaGlobal5->Open(SqlPesquisaEstado(), 1, 2, 3, pgWordSearch);
    if (uf.isNullOrEmpty()) return;
    campo("UF_GTA").SetValue(uf);
    DBEdit35Exit();
}

// An empty state is accepted without a check; any other value has to be found in the state table,
// or focus goes back to the field.
void TF_LotesRastreadosD7Detalhe::DBEdit35Exit() {
    const core::Variant uf = campo("UF_GTA").Value();
    if (uf.isNullOrEmpty()) return;
    if (!BuscaValorCampo("zelta_mat.estado", "UF", "UF", uf).isNullOrEmpty()) return;
    MessageDlg("Estado Inválido ou não cadastrado no Sistema! ", ui::MsgIcon::Information, ui::MsgButtons::Ok);
    volteFocoPara(DBEdit35);
}

void TF_LotesRastreadosD7Detalhe::DBEdit19KeyDown(int& Key, Qt::KeyboardModifiers) {
    if (Key == kF3 || Key == Qt::Key_F3) b_NotaClick();
}

void TF_LotesRastreadosD7Detalhe::b_NotaClick() {
    SetFocus(DBEdit19);
    // The search is limited to the invoices of this permit's purchase order.
    const core::Variant nota =
        F_PesquisaGlobal5->Open(SqlPesquisaNotaFiscal(campo("ID_ORDEM_COMPRA_GADO").Value()), 1, 1, 1, pgWordSearch);
    if (nota.isNullOrEmpty()) return;
    campo("NUMERO_NOTA_FISCAL_PRODUTOR").SetValue(nota);
    DBEdit19Exit();
}

// The invoice is looked up by its number and the purchase order. When found, its id, owner,
// property, city and state are copied; otherwise the four texts are cleared and focus goes back to
// the field.
void TF_LotesRastreadosD7Detalhe::DBEdit19Exit() {
    if (campo("NUMERO_NOTA_FISCAL_PRODUTOR").IsNull()) return;
    Q_Pesquisa.Close();
    Q_Pesquisa.SQL = SqlNotaFiscal();
    Q_Pesquisa.ParamByName("NOTA").SetAsFloat(campo("NUMERO_NOTA_FISCAL_PRODUTOR").AsFloat());
    Q_Pesquisa.ParamByName("ORDEM").SetAsFloat(campo("ID_ORDEM_COMPRA_GADO").AsFloat());
    Q_Pesquisa.Open();
    // The row goes into edit before the check, because both outcomes write fields.
    if (!editando(MainTable)) MainTable->Edit();
    if (!Q_Pesquisa.IsEmpty()) {
        campo("ID_NOTA_FISCAL_PRODUTOR").SetValue(Q_Pesquisa.FieldByName("ID_NOTA_FISCAL_PRODUTOR").Value());
        campo("PECUARISTA").SetValue(Q_Pesquisa.FieldByName("NOME").Value());
        campo("PROPRIEDADE_RURAL").SetValue(Q_Pesquisa.FieldByName("DESCRICAO").Value());
        campo("CIDADE").SetValue(Q_Pesquisa.FieldByName("CIDADE").Value());
        campo("UF").SetValue(Q_Pesquisa.FieldByName("UF").Value());
        return;
    }
    MessageDlg("É necessário selecionar uma nota fiscal válida para esta GTA !", ui::MsgIcon::Information,
               ui::MsgButtons::Ok);
    for (const char* c : {"PECUARISTA", "PROPRIEDADE_RURAL", "CIDADE", "UF"}) campo(c).Clear();
    volteFocoPara(DBEdit19);
}

// When the parameter is not 1, the lot controls are hidden and Q_LoteAbate stays closed. Otherwise
// it opens by receipt, GTA and the list's slaughter date; an empty date box is sent as a null
// date.
void TF_LotesRastreadosD7Detalhe::CarregaSequenciaLote() {
    Q_LoteAbate.Close();
    if (lista_->Q_Parametros.FieldByName("CADASTRAR_GTA_LOTE_ABATE").AsFloat() != 1) {
        ui::SetVisible(lblSeqLote, false);
        ui::SetVisible(cmbSeqLote, false);
        return;
    }
    Q_LoteAbate.ParamByName("ID_RECEBIMENTO_GADO").SetValue(campo("ID_RECEBIMENTO_GADO").Value());
    const std::optional<core::TDateTime> dataAbate = lista_->edtDataAbateLote->Date();
    if (dataAbate) Q_LoteAbate.ParamByName("DATA_ABATE").SetAsDateTime(*dataAbate);
    else Q_LoteAbate.ParamByName("DATA_ABATE").Clear();
    Q_LoteAbate.ParamByName("ID_GTA").SetValue(campo("ID_GTA").Value());
    Q_LoteAbate.Open();
    const core::Variant lote = campo("ID_LOTE_ABATE").Value();
    // No lot is stored when ID_LOTE_ABATE is null, empty or not above zero. If the row is being
    // edited and the first lot row reports QTDE_LOTES 1, that single lot is chosen and written for
    // the user.
    if (lote.isNullOrEmpty() || lote.toDouble() <= 0) {
        cmbSeqLote->SetKeyValue(core::Variant::Null());
        Q_LoteAbate.First();
        if (editando(MainTable) && !Q_LoteAbate.IsEmpty() && Q_LoteAbate.FieldByName("QTDE_LOTES").AsFloat() == 1) {
            const core::Variant unico = Q_LoteAbate.FieldByName("ID_LOTE_ABATE").Value();
            cmbSeqLote->SetKeyValue(unico);
            campo("ID_LOTE_ABATE").SetValue(unico);
        }
    } else {
        cmbSeqLote->SetKeyValue(lote);
    }
    ui::SetVisible(lblSeqLote, true);
    ui::SetVisible(cmbSeqLote, true);
}

// Writes whatever the combo holds into the row, putting the row into edit first when needed.
void TF_LotesRastreadosD7Detalhe::cmbSeqLoteCloseUp() {
    if (!editando(MainTable)) MainTable->Edit();
    campo("ID_LOTE_ABATE").SetValue(cmbSeqLote->KeyValue());
}

// ---------------------------------------------------------------------------
// Saving and leaving

void TF_LotesRastreadosD7Detalhe::B_GravaClick() {
    SetActiveControl(nullptr);
    // Only an edit is posted; a DIA row still being inserted is left to the base.
    if (Q_Dia.State() == data::DataSetState::Edit) Q_Dia.Post();
    TF_DetailGrid5::B_GravaClick();
}

void TF_LotesRastreadosD7Detalhe::B_SairClick() {
    if (Q_Dia.State() == data::DataSetState::Edit) Q_Dia.Post();
    SetActiveControl(nullptr);
    TF_DetailGrid5::B_SairClick();
}

void TF_LotesRastreadosD7Detalhe::FormClose(ui::CloseAction& Action) {
    TF_DetailGrid5::FormClose(Action);
    // None means the form stays open, so the list is not searched again.
    if (Action == ui::CloseAction::None) return;
    const QScopedValueRollback guarda(fechando_, true);
    try {
        // most often the very rows it shows: the list keeps them as drawn then
        ui::KeepViewWhenRowsStay(lista_->DS_MainTable, [this] { lista_->B_Localiza->Click(); }, {lista_->cxGrid3});
    } catch (...) {
        // The exception is rethrown after the controls catch up, so the caller sees the search
        // fail.
        ui::CatchUpControls(*this);  // a refused search keeps the form open
        throw;
    }
}

// Does nothing unless the permit is in Edit or Insert; in that case it calls Grava and then
// Altera.
void TF_LotesRastreadosD7Detalhe::gravaPermissaoSeEditando() {
    if (!editando(MainTable)) return;
    Grava();
    Altera();
}

// Remembers ID_GTA, reopens MainTable and looks for that row again. When the row is gone the form
// closes; otherwise the form is shown again from the stored row and the DIA rows are reopened.
void TF_LotesRastreadosD7Detalhe::releGTA() {
    const core::Variant id = campo("ID_GTA").Value();
    MainTable->Close();
    MainTable->Open();
    if (!MainTable->Locate("ID_GTA", id)) {  // gone from the list: nothing left to edit here
        Close();
        return;
    }
    Altera();
    // the lock, the captions and the pages follow the row as stored
    FormShow();
    ReabreDia();
}

// The ids are passed as floats, together with callbacks that save the permit while it is being
// edited and reopen the DIA rows afterwards.
void TF_LotesRastreadosD7Detalhe::B_ImportarPreSumarioClick() {
    PreSumarioGTA gta;
    gta.idGta = campo("ID_GTA").AsFloat();
    gta.idOrdemCompraGado = campo("ID_ORDEM_COMPRA_GADO").AsFloat();
    gta.gravaSeEditando = [this] { gravaPermissaoSeEditando(); };
    gta.reabreDias = [this] { ReabreDia(); };
    ::B_ImportarPreSumarioClick(gta);
}

// ---------------------------------------------------------------------------
// Built by the disqualification, closing and transfer of the permit.

void TF_LotesRastreadosD7Detalhe::b_tranferirClick() {
    // The ids are passed as stored values, not as floats, together with callbacks that give the
    // ticked DIAs and reopen the DIA rows after the transfer.
    TransferenciaDIA gta;
    gta.idOrdemCompraGado = campo("ID_ORDEM_COMPRA_GADO").Value();
    gta.idRecebimentoGado = campo("ID_RECEBIMENTO_GADO").Value();
    gta.idGta = campo("ID_GTA").Value();
    gta.idLoteAbate = campo("ID_LOTE_ABATE").Value();
    gta.selecionaDIAMarcados = [this] { return SelecionaDIAMarcados(); };
    gta.reabreDias = [this] { ReabreDia(); };
    ::b_tranferirClick(this, gta);
}
