/*
 * Builds the window where the user picks which stored GRF packages to print, then hands those
 * packages to the sending window. Each show reopens the package and layout queries and ticks the
 * packages linked through Q_ExpGRF. The ticks are kept only in the cached Q_Grf rows. On
 * "&Arquivos", btnConfirmarClick reads the saved port, rewrites clause key 1 with the ticked
 * package ids, reopens Q_GrfItem on that key and shows TF_ImpressaoGRF7_Enviar modally. The sender
 * works directly on this form's Q_GrfItem. "&Porta" shows TF_PortaImpressao7 in the same modal
 * way.
 */
#include "tracepoint/labels/U_ImpressaoGRF7.h"

#include "tracepoint/frame/U_Global_Library.h"
#include "tracepoint/frame/U_RotinasBanco.h"
#include "tracepoint/labels/U_ImpressaoGRF7_Enviar.h"
#include "tracepoint/labels/U_PortaImpressao7.h"

#include "platform/core/exception.h"
#include "platform/ui/button.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/menu.h"
#include "platform/ui/tool_bar.h"

#include <QCoreApplication>
#include <QFrame>
#include <QSet>
#include <QTabWidget>
#include <memory>

// Starts null, and nothing in this file assigns it.
TF_ImpressaoGRF7* F_ImpressaoGRF7 = nullptr;

namespace {

// Makes a 75-pixel toolbar button with B_Sair's font, palette and height, so the added buttons
// match the inherited exit button. The constructor leaves them at their default position, and
// FormShow places them.
ui::SpeedButton* botaoBarra(TF_ImpressaoGRF7* form, const char* nome, const QString& texto, const QString& dica) {
    auto* b = new ui::SpeedButton(QString::fromLatin1(nome), texto, form->ToolBar1);
    b->setFont(form->B_Sair->font());
    b->setPalette(form->B_Sair->palette());
    b->resize(75, form->B_Sair->height());
    b->setToolTip(dica);
    return b;
}

// Clears a global form pointer when the form's modal show ends, also on an exception.
template <class Form>
struct GlobalDoModal {
    // Held as a reference to the caller's pointer, so the destructor clears that variable itself
    // rather than a copy.
    Form*& global;
    explicit GlobalDoModal(Form*& g, Form* form) : global(g) { global = form; }
    ~GlobalDoModal() { global = nullptr; }
};

}  // namespace

// Only sets up the queries, grids and buttons; no query is opened here. FormShow opens them each
// time the window is shown.
TF_ImpressaoGRF7::TF_ImpressaoGRF7(QWidget* owner) : TCF_Single_Form7(owner) {
    setObjectName(QStringLiteral("F_ImpressaoGRF7"));
    SetCaption(QString::fromUtf8("Impressão Etiquetas GRF"));
    resize(560, 420);

    btnConfirmar = botaoBarra(this, "btnConfirmar", QStringLiteral("&Arquivos"),
                              QStringLiteral("Envia .GRF para a Impressora"));
    btnConfirmar->OnClick = [this] { btnConfirmarClick(); };
    btnPorta = botaoBarra(this, "btnPorta", QStringLiteral("&Porta"), QStringLiteral("Porta Impressora"));
    btnPorta->OnClick = [this] { btnPortaClick(); };
    B_Sair->OnClick = [this] { B_SairClick(); };
    Sair1->SetShortCut(QKeyCombination(Qt::Key_Escape));

    // All four queries run on Global_Library's single connection.
    for (data::Query* q : {&Q_Grf, &Q_ExpGRF, &Q_Layout, &Q_GrfItem}) q->SetConnection(&Global_Library->DBXConnection);
    Q_Grf.Name = QStringLiteral("Q_Grf");
    // SELECIONADO comes back as the constant 0, so every open starts with no package ticked;
    // PreSelecionaPacotes adds the preset ticks afterwards.
    Q_Grf.SQL = {"SELECT 0 SELECIONADO,", "       P.*", "FROM ZELTA_PCP.PACOTE_GRF P", "ORDER BY P.ID_PACOTE_GRF"};
    Q_Grf.DeclareSelectionField(QStringLiteral("SELECIONADO"));
    // With cached updates, Edit and Post on the tick change only the fetched rows. The update
    // object is where changes would go if they were applied.
    Q_Grf.CachedUpdates = true;
    Q_Grf.UpdateObject = &U_Grf;

    Q_ExpGRF.Name = QStringLiteral("Q_ExpGRF");
    // Lists the package ids linked to the layouts under clause key 99; only PreSelecionaPacotes
    // reads it.
    Q_ExpGRF.SQL = {"SELECT EXG.ID_PACOTE_GRF", "FROM ZELTA_VEN.LAYOUT_EXP_GRF EXG",
                    "WHERE EXG.ID_LAYOUT_EXP IN (SELECT NUMERO FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 99)",
                    "ORDER BY EXG.ID_PACOTE_GRF"};

    Q_Layout.Name = QStringLiteral("Q_Layout");
    Q_Layout.SQL = {"SELECT LE.ID_LAYOUT_EXP, LE.DESCRICAO", "FROM ZELTA_VEN.LAYOUT_EXP LE",
                    "WHERE LE.ID_LAYOUT_EXP IN (SELECT NUMERO FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 99)",
                    "ORDER BY LE.ID_LAYOUT_EXP ASC"};

    // files of one package in their id order, so a second send repeats the first's order
    Q_GrfItem.Name = QStringLiteral("Q_GrfItem");
    // The file list for the packages that btnConfirmarClick wrote under key 1. Each file starts
    // ticked (1), and STATUS starts as 254 blanks so the sender has room for its status text.
    Q_GrfItem.SQL = {"SELECT 1 SELECIONADO, G.ID_ARQUIVOS_GRF, g.nome_arquivo, lpad(' ', 254) status,",
                     "       P.DESCRICAO DESCRICAO_PACOTE",
                     "FROM ZELTA_PCP.ARQUIVOS_GRF G",
                     "JOIN ZELTA_PCP.PACOTE_GRF P ON P.ID_PACOTE_GRF = G.ID_PACOTE_GRF",
                     "WHERE G.ID_PACOTE_GRF IN (SELECT NUMERO FROM ZELTA.CLAUSULA_IN WHERE CHAVE = 1)",
                     "ORDER BY P.ID_PACOTE_GRF, G.ID_ARQUIVOS_GRF"};
    // Declares STATUS as a 254-character string, the same width lpad gives it in the SQL, so texts
    // such as "Enviado com sucesso!" fit.
    Q_GrfItem.DeclareField(QStringLiteral("STATUS"), data::FieldType::String, 254);
    Q_GrfItem.DeclareSelectionField(QStringLiteral("SELECIONADO"));
    Q_GrfItem.CachedUpdates = true;
    Q_GrfItem.UpdateObject = &U_GrfItem;

    DS_Grf.SetDataSet(&Q_Grf);
    DS_Layout.SetDataSet(&Q_Layout);
    DS_GrfItem.SetDataSet(&Q_GrfItem);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The tabs fill the area below the toolbar panel. All sizes come from the 560x420 set by
    // resize above and are not recalculated later.
    PageControl1->setGeometry(0, Panel_ToolBar->height(), width(), height() - Panel_ToolBar->height());
    TabPacotes = new QWidget;
    TabPacotes->setObjectName(QStringLiteral("TabPacotes"));
    PageControl1->addTab(TabPacotes, QStringLiteral("Pacotes"));
    TabLayouts = new QWidget;
    TabLayouts->setObjectName(QStringLiteral("TabLayouts"));
    PageControl1->addTab(TabLayouts, QStringLiteral("Layouts Utilizados"));

    grdPacotes = new ui::DBGrid(QStringLiteral("grdPacotes"), TabPacotes);
    // Leaves 80 pixels under the grid for the row of selection buttons, which yBotoes places 6
    // pixels below the grid.
    grdPacotes->setGeometry(4, 4, width() - 12, height() - Panel_ToolBar->height() - 80);
    ListaPacotes(*grdPacotes, DS_Grf,
                 {{QString(), "SELECIONADO"},
                  {QString::fromUtf8("Código Pacote"), "ID_PACOTE_GRF"},
                  {QString::fromUtf8("Descrição Pacote"), "DESCRICAO"}});
    const int yBotoes = grdPacotes->y() + grdPacotes->height() + 6;
    b_SelecionarTodos = new ui::Button(QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar Todos"), TabPacotes);
    b_SelecionarTodos->setToolTip(QStringLiteral("Selecionar Todos"));
    b_SelecionarTodos->setGeometry(4, yBotoes, 120, 26);
    b_SelecionarTodos->OnClick = [this] { b_SelecionarTodosClick(); };
    b_DesmarcarTodos = new ui::Button(QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"), TabPacotes);
    b_DesmarcarTodos->setToolTip(QStringLiteral("Desmarcar Todos"));
    b_DesmarcarTodos->setGeometry(130, yBotoes, 120, 26);
    b_DesmarcarTodos->OnClick = [this] { b_DesmarcarTodosClick(); };
    b_InverterSelecao = new ui::Button(QStringLiteral("b_InverterSelecao"), QString::fromUtf8("Inverter Seleção"),
                                       TabPacotes);
    b_InverterSelecao->setToolTip(QString::fromUtf8("Inverter Seleção"));
    b_InverterSelecao->setGeometry(256, yBotoes, 120, 26);
    b_InverterSelecao->OnClick = [this] { b_InverterSelecaoClick(); };

    grdLayouts = new ui::DBGrid(QStringLiteral("grdLayouts"), TabLayouts);
    // No button row on this tab, so only 44 pixels are taken off the height.
    grdLayouts->setGeometry(4, 4, width() - 12, height() - Panel_ToolBar->height() - 44);
    ListaPacotes(*grdLayouts, DS_Layout,
                 {{QString::fromUtf8("Código"), "ID_LAYOUT_EXP"}, {QString::fromUtf8("Descrição"), "DESCRICAO"}});

    // Runs on every show, so each opening of the window reloads the lists and the preset ticks.
    OnShow = [this] { FormShow(); };
}

TF_ImpressaoGRF7::~TF_ImpressaoGRF7() = default;

// Adds the columns in the order given. A column whose field is SELECIONADO becomes a check that
// stores "1" or "0"; every other column is read-only. The data source is attached only after all
// columns exist.
void ListaPacotes(ui::DBGrid& grade, data::DataSource& fonte, std::initializer_list<ColunaLista> colunas) {
    grade.setSelectionBehavior(QAbstractItemView::SelectRows);
    grade.setSelectionMode(QAbstractItemView::SingleSelection);
    for (const ColunaLista& c : colunas) {
        ui::GridColumn& coluna = grade.AddColumn(QString::fromLatin1(c.campo), c.titulo);
        // Matched on the field name, not the title; SELECIONADO's title is empty.
        if (coluna.FieldName() == QLatin1String("SELECIONADO"))
            coluna.AsCheck("1", "0");
        else
            coluna.SetReadOnly(true);
    }
    grade.SetDataSource(&fonte);
}

void TF_ImpressaoGRF7::FormShow() {
    // Close then Open re-runs the queries, so each show reflects the current database and key 99
    // rows and drops the ticks left from the previous show.
    Q_Grf.Close();
    Q_Grf.Open();
    Q_Layout.Close();
    Q_Layout.Open();

    // Chains the bar left to right from x=1. With 75-wide buttons, Porta starts at 76 and Sair at
    // 151, and each separator follows the widget before it.
    btnConfirmar->move(1, 0);
    btnPorta->move(btnConfirmar->x() + btnConfirmar->width(), 0);
    B_Sair->move(btnPorta->x() + btnPorta->width(), 0);
    int x = B_Sair->x() + B_Sair->width();
    for (QWidget* w : {static_cast<QWidget*>(Template_Separator1), static_cast<QWidget*>(Panel_Separator_1)}) {
        w->move(x, w->y());
        x += w->width();
    }

    // With no packages the send button is disabled and nothing is preselected.
    btnConfirmar->setEnabled(!Q_Grf.IsEmpty());
    if (!Q_Grf.IsEmpty()) PreSelecionaPacotes();
    PageControl1->setCurrentIndex(0);
}

// Every package a layout of key 99 is linked to is ticked. A link to a package
// that no longer exists, or a link given twice, must not keep the packages
// after it from being ticked, so the links are looked up, not merged.
void TF_ImpressaoGRF7::PreSelecionaPacotes() {
    // Stops the grid from following every row the loop visits. The catch re-enables controls
    // before rethrowing, so the grid is not left frozen on a failure.
    Q_Grf.DisableControls();
    try {
        Q_ExpGRF.Close();
        Q_ExpGRF.Open();
        QSet<QString> ligados;
        // Ids are compared as text on both sides, read through AsString of the same column.
        for (Q_ExpGRF.First(); !Q_ExpGRF.Eof(); Q_ExpGRF.Next())
            ligados.insert(Q_ExpGRF.FieldByName("ID_PACOTE_GRF").AsString());
        for (Q_Grf.First(); !Q_Grf.Eof(); Q_Grf.Next()) {
            if (!ligados.contains(Q_Grf.FieldByName("ID_PACOTE_GRF").AsString())) continue;
            Q_Grf.Edit();
            Q_Grf.FieldByName("SELECIONADO").SetAsInteger(1);
            Q_Grf.Post();
        }
    } catch (...) {
        Q_Grf.EnableControls();
        throw;
    }
    Q_Grf.EnableControls();
    // The scan leaves the cursor at the end; this puts the grid back on the first package.
    Q_Grf.First();
}

// The order matters: clear key 1, check the port, write the ticked ids to key 1, then reopen
// Q_GrfItem, which reads that key.
void TF_ImpressaoGRF7::btnConfirmarClick() {
    // Key 1 is emptied first so ids from an earlier click cannot remain. This happens before the
    // port check, so even an aborted click leaves the key empty.
    LimpaClausulaIn(1);
    const std::optional<QString> porta = LePortaImpressao();
    // a port of blanks reads back empty: it was never a port
    if (!porta || porta->isEmpty()) {
        ui::dialogs().MessageBox(QString::fromUtf8("A porta de impressão não foi selecionada!"),
                                 QCoreApplication::applicationName(), ui::MsgIcon::Error, ui::MsgButtons::Ok);
        // Abort stops the click after the message; nothing has been sent yet.
        throw core::Abort();
    }

    for (Q_Grf.First(); !Q_Grf.Eof(); Q_Grf.Next())
        if (Q_Grf.FieldByName("SELECIONADO").AsInteger() == 1)
            InsereClausulaIn(1, core::Variant(Q_Grf.FieldByName("ID_PACOTE_GRF").AsFloat()));
    Q_Grf.First();

    Q_GrfItem.Close();
    Q_GrfItem.Open();
    // Empty when no package is ticked or none of the ticked ones has files.
    if (Q_GrfItem.IsEmpty()) {
        ui::dialogs().MessageBox(QString::fromUtf8("É Necessário selecionar ao menos um pacote com arquivo!"),
                                 QCoreApplication::applicationName(), ui::MsgIcon::Warning, ui::MsgButtons::Ok);
        throw core::Abort();
    }

    // The unique_ptr deletes the sender when the click returns, even by an exception. The guard
    // declared after it is destroyed first, so the global is cleared before the form is deleted.
    auto enviar = std::make_unique<TF_ImpressaoGRF7_Enviar>(this);
    GlobalDoModal<TF_ImpressaoGRF7_Enviar> global(F_ImpressaoGRF7_Enviar, enviar.get());
    // The port as LePortaImpressao returned it, already trimmed and known to be non-empty.
    enviar->sPorta = *porta;
    enviar->ShowModal();
}

// Same pattern as the sender: the picker lives only for this modal show, and its global is set
// only while it is open.
void TF_ImpressaoGRF7::btnPortaClick() {
    auto porta = std::make_unique<TF_PortaImpressao7>(this);
    GlobalDoModal<TF_PortaImpressao7> global(F_PortaImpressao7, porta.get());
    porta->ShowModal();
}

void TF_ImpressaoGRF7::b_SelecionarTodosClick() { MarcaTodos(1); }

void TF_ImpressaoGRF7::b_DesmarcarTodosClick() { MarcaTodos(0); }

void TF_ImpressaoGRF7::b_InverterSelecaoClick() { InverteSelecao(); }

// Row by row as the grid would, so the focus ends on the last package.
void TF_ImpressaoGRF7::MarcaTodos(int valor) {
    // Does nothing if the list was never opened.
    if (!Q_Grf.Active()) return;
    for (Q_Grf.First(); !Q_Grf.Eof(); Q_Grf.Next()) {
        Q_Grf.Edit();
        Q_Grf.FieldByName("SELECIONADO").SetAsInteger(valor);
        Q_Grf.Post();
    }
}

// Any non-null, non-zero tick counts as ticked and becomes 0; null or 0 becomes 1. For example, 1
// becomes 0 and null becomes 1.
void TF_ImpressaoGRF7::InverteSelecao() {
    if (!Q_Grf.Active()) return;
    for (Q_Grf.First(); !Q_Grf.Eof(); Q_Grf.Next()) {
        data::Field& selecionado = Q_Grf.FieldByName("SELECIONADO");
        // Read before Edit, so the decision uses the value as posted.
        const bool marcado = !selecionado.IsNull() && selecionado.AsFloat() != 0;
        Q_Grf.Edit();
        selecionado.SetAsInteger(marcado ? 0 : 1);
        Q_Grf.Post();
    }
}

// Key 99 is the control point's; leaving by "Sair" gives it back empty.
void TF_ImpressaoGRF7::B_SairClick() {
    // The base handler runs first, then key 99 is cleared, and only then does the window close.
    TCF_Single_Form7::B_SairClick();
    LimpaClausulaIn(99);
    Close();
}
