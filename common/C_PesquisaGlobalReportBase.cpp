/*
 * A report search dialog built on the word layer. It adds an active/inactive status filter,
 * buttons that tick rows and a SEL tick column for multiple choice. The caller fills
 * parametrosPesquisa and then calls Open. Open wraps the SQL, opens it once to learn the fields,
 * builds the combo and grid columns, shows the dialog modally and returns the chosen values as
 * strings. Every search rebuilds the statement from the base, the typed word and the status line,
 * then opens it once. The parameters go back to their defaults after OK, on cancel and on any
 * failure.
 */
#include "common/C_PesquisaGlobalReportBase.h"

#include "platform/core/exception.h"
#include "platform/data/word_search.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/cursor.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/menu.h"
#include "platform/ui/tool_bar.h"
#include "common/C_PesquisaMarcacao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// Heights of the status panel and the tick-button panel.
constexpr int kAlturaSituacao = 26;
constexpr int kAlturaMarcacao = 34;
constexpr int kLarguraMinimaColuna = 50;
// The tick column's field name, shared by the declaration, the columns, double-click and the tick
// buttons.
constexpr char kSel[] = "SEL";

// One source for the focused row's colour, used by both the palette and the cell painting so they
// agree.
QColor corFundoFocado() {
    return QColor(10, 36, 106);
}

}  // namespace

TF_PesquisaGlobalReportBase::TF_PesquisaGlobalReportBase(QWidget* owner, const QString& name)
    : TF_PesquisaPalavraBase(owner, name, QStringLiteral("cxGrid1"), QStringLiteral("&Localizar"),
                             data::searchOperators(), QStringLiteral("Localizar")) {
    // Replaces the base's 420 height.
    resize(640, 460);
    B_Localiza = addLocalizaButton();
    B_Tabela = addToolButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"));
    ui::SetVisible(B_Tabela, false);
    searchButton_ = B_Localiza;
    ui::events(Word_Search).PopupMenu = PopupMenu2;
    // a tick is no change of the row: nothing is ever written of it
    query.DeclareField(kSel, data::FieldType::Int32);
    query.DeclareSelectionField(kSel);

    pnlAtivo = new QFrame(this);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    pnlAtivo->setFixedHeight(kAlturaSituacao);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setGeometry(4, 3, 90, 20);
    // Active is ticked from the start; FormShow resets both boxes on every show.
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    chkInativos->setGeometry(100, 3, 90, 20);

    pnlMultiplasSelecao = new QFrame(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->setFixedHeight(kAlturaMarcacao);
    b_SelecionarTodos = BotaoMarcacao(QStringLiteral("b_SelecionarTodos"), Marcacao::Todos,
                                      QStringLiteral("Selecionar Todos"), pnlMultiplasSelecao, 4, 5);
    b_DesmarcarTodos = BotaoMarcacao(QStringLiteral("b_DesmarcarTodos"), Marcacao::Nenhum,
                                     QStringLiteral("Desmarcar Todos"), pnlMultiplasSelecao, 32, 5);
    b_InverterSelecao = BotaoMarcacao(QStringLiteral("b_InverterSelecao"), Marcacao::Inverter,
                                      QString::fromUtf8("Inverter Seleção"), pnlMultiplasSelecao, 60, 5);

    // the status line under the word's panel, the tick buttons under the grid
    auto* colunas = qobject_cast<QVBoxLayout*>(layout());
    colunas->insertWidget(colunas->indexOf(Panel1) + 1, pnlAtivo);
    colunas->addWidget(pnlMultiplasSelecao);

    // One whole row at a time can be selected.
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->horizontalHeader()->setMinimumSectionSize(kLarguraMinimaColuna);
    // the focused row in the painting's colours, also while the grid has no focus
    QPalette cores = cxGrid1->palette();
    for (auto grupo : {QPalette::Active, QPalette::Inactive}) {
        cores.setColor(grupo, QPalette::Highlight, corFundoFocado());
        cores.setColor(grupo, QPalette::HighlightedText, Qt::white);
    }
    cxGrid1->setPalette(cores);

    // Closing runs FormClose whatever the close action.
    OnClose = [this](ui::CloseAction&) { FormClose(); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    cxGrid1->OnDblClick = [this] { cxGrid1DBTableView1DblClick(); };
    // Called for each cell painted, with that cell's row.
    cxGrid1->OnCellStyle = [this](int row, const ui::GridColumn& column, ui::CellStyle& style) {
        cxGrid1DBTableView1CustomDrawCell(row, column, style);
    };
    // as a check box's click: on every change of its state, also by the program
    connect(chkAtivos, &QCheckBox::toggled, this, [this] { ui::Guard([this] { chkAtivosClick(); }); });
    // Because setChecked in FormShow emits toggled when the state changes, a reset there also runs
    // a search.
    connect(chkInativos, &QCheckBox::toggled, this, [this] { ui::Guard([this] { chkInativosClick(); }); });
    b_SelecionarTodos->OnClick = [this] { b_SelecionarTodosClick(); };
    b_DesmarcarTodos->OnClick = [this] { b_DesmarcarTodosClick(); };
    b_InverterSelecao->OnClick = [this] { b_InverterSelecaoClick(); };

    // The record starts from its defaults.
    LimpaParametros();
}

TF_PesquisaGlobalReportBase::~TF_PesquisaGlobalReportBase() = default;

void TF_PesquisaGlobalReportBase::LimpaParametros() {
    // A value-initialized record: every parameter at its default.
    parametrosPesquisa = TParametrosPesquisa{};
}

void TF_PesquisaGlobalReportBase::baseStatement() {
    query.Close();
    // The marker lines follow the wrapped SQL, as in the single-choice dialog; the query is left
    // closed.
    query.SQL = {"SELECT T.*  FROM (", parametrosPesquisa.Sql, ") T ", data::kClausulaWhere, data::kClausulaOrderBy};
}

void TF_PesquisaGlobalReportBase::MontaSqlBase() {
    // The base rows are opened so their fields can be listed before any search.
    baseStatement();
    query.Open();
}

// Nothing a caller gets wrong is reported: the record goes back to its defaults
// and no list comes back, as when the user cancels.
std::optional<QStringList> TF_PesquisaGlobalReportBase::Open() {
    try {
        // Any exception ends here, including the missing-SEL one from montaColunas, and gives
        // nullopt.
        return executa();
    } catch (...) {
        LimpaParametros();
        query.Close();
        return std::nullopt;
    }
}

std::optional<QStringList> TF_PesquisaGlobalReportBase::executa() {
    const bool multipla = parametrosPesquisa.utilizaMultiplasSelecao;
    ui::SetVisible(pnlMultiplasSelecao, multipla);
    // When the caller named no status column and the SQL mentions ATIVO anywhere, ATIVO is
    // assumed. montaColunas keeps it only if a field has that exact name, so the panel stays
    // hidden otherwise.
    if (parametrosPesquisa.nomeCampoAtivo.isEmpty() && parametrosPesquisa.Sql.toUpper().contains("ATIVO"))
        parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");

    // Closes on every exit, after resultado has read the rows.
    const auto fecha = qScopeGuard([this] { query.Close(); });
    MontaSqlBase();
    ui::SetVisible(B_Localiza, true);
    ui::SetVisible(Panel1, true);
    Pesquisar1->SetEnabled(true);
    // The columns need the fields of the open base statement.
    montaColunas(multipla);
    selecionaPadroes();
    // Tag 1 makes FormShow focus the word.
    ui::SetTag(this, 1);

    // On cancel, FormClose has already reset the parameters.
    if (ShowModal() != ui::mrOk) return std::nullopt;
    QStringList lista = resultado(multipla);
    // After OK the record is reset here, so the next caller starts from the defaults.
    LimpaParametros();
    return lista;
}

// The offered columns are the statement's less its status column and, in
// multiple choice, SEL, which is the tick column. Every other column is shown
// (the status column is hidden wherever it stands), however many there are.
void TF_PesquisaGlobalReportBase::montaColunas(bool multipla) {
    // Field names are upper-cased before comparing, so the status name matches only when written
    // in upper case.
    const QString ativo = parametrosPesquisa.nomeCampoAtivo;
    QString campoSel;
    campoAtivo_.clear();
    ComboBox1->clear();
    for (int i = 0; i < query.FieldCount(); ++i) {
        const QString nome = query.Fields(i).FieldName();
        ComboBox1->addItem(nome);
        if (!ativo.isEmpty() && nome.toUpper() == ativo) campoAtivo_ = nome;
        if (multipla && nome.toUpper() == QLatin1String(kSel)) campoSel = nome;
    }
    // Multiple choice cannot work without SEL; Open turns this into nullopt.
    if (multipla && campoSel.isEmpty())
        throw core::Exception(QString::fromUtf8("A seleção múltipla precisa de uma coluna SEL na consulta."));
    if (!campoAtivo_.isEmpty()) ComboBox1->removeItem(ComboBox1->findText(campoAtivo_, Qt::MatchExactly));
    // Example: SEL, ID, NOME, ATIVO in multiple choice leave SEL, ID, NOME, so 3 columns are
    // offered and they stretch.
    const int oferecidas = ComboBox1->count();  // SEL still among them

    cxGrid1->ClearColumns();
    // Only the tick column is editable, and only in multiple choice; every data column is
    // read-only.
    cxGrid1->SetReadOnly(!multipla);
    // The tick column comes first, untitled, with "1" ticked and "0" not.
    if (multipla) cxGrid1->AddColumn(campoSel, QString()).AsCheck("1", "0");
    for (int i = 0; i < query.FieldCount(); ++i) {
        const QString nome = query.Fields(i).FieldName();
        if (nome == campoSel || nome == campoAtivo_) continue;
        cxGrid1->AddColumn(nome, nome).SetReadOnly(true);
    }
    if (!campoAtivo_.isEmpty()) cxGrid1->AddColumn(campoAtivo_).SetVisible(false);  // read by the painting
    cxGrid1->horizontalHeader()->setSectionResizeMode(oferecidas > 3 ? QHeaderView::ResizeToContents
                                                                     : QHeaderView::Stretch);
    // SEL leaves the list only after being counted for the resize mode above.
    if (multipla) ComboBox1->removeItem(ComboBox1->findText(campoSel, Qt::MatchExactly));
    // a status column the result lacks would fail every search: no status filter then
    ui::SetVisible(pnlAtivo, !campoAtivo_.isEmpty());
}

// A preselected column past the offered ones takes the first (a one-column
// statement with the default record would otherwise search no column at all).
void TF_PesquisaGlobalReportBase::selecionaPadroes() {
    // DefaultField counts from 1 and is read as text. A non-number gives 0, then -1, then the
    // first column; "5" over 2 offered columns also gives the first.
    const int coluna = parametrosPesquisa.DefaultField.toInt() - 1;
    ComboBox1->setCurrentIndex(coluna >= 0 && coluna < ComboBox1->count() ? coluna : 0);
    // DefaultOperator counts from 1, like DefaultField.
    ComboBox2->setCurrentIndex(parametrosPesquisa.DefaultOperator.toInt() - 1);
}

// OK on an empty result chooses nothing: an empty list, in either mode.
QStringList TF_PesquisaGlobalReportBase::resultado(bool multipla) {
    if (query.IsEmpty()) return {};
    // Single choice gives a one-item list from the current row.
    if (!multipla) return {query.Fields(ColunaResultado()).AsString()};
    return ValoresMarcados(query, kSel, ColunaResultado() + 1);  // SEL is field 0
}

void TF_PesquisaGlobalReportBase::FormShow() {
    // Active only, on every show, before the first search.
    chkAtivos->setChecked(true);
    chkInativos->setChecked(false);
    TF_PesquisaPalavraBase::FormShow();
    // The dialog opens already searched, so the grid shows the rows the status boxes allow.
    B_LocalizaClick();
}

void TF_PesquisaGlobalReportBase::FormClose() {
    // Closing without OK resets the parameters; after OK, executa resets them once the result is
    // read.
    if (ModalResult() != ui::mrOk) LimpaParametros();
}

void TF_PesquisaGlobalReportBase::B_LocalizaClick() {
    // With the panel shown and neither box ticked, only the message appears and the last rows
    // stay.
    if (ui::IsVisible(pnlAtivo) && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        ui::dialogs().MessageBox(QString::fromUtf8("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                                 QString::fromUtf8("Informação"), ui::MsgIcon::Information, ui::MsgButtons::Ok);
        return;
    }
    {
        const ui::HourGlass cursor;
        const data::WordSearch pesquisa = palavraDigitada();  // the column's kind, while the rows are there
        baseStatement();  // the search replaces the rows at once: the base rows need no run of their own
        data::applyWordSearch(query, pesquisa);
        // The status line goes after the word's predicate, so both restrict the same open.
        statusLine();
        query.Open();
    }
    // One row closes the dialog only while ConfirmaLinhaUnica() holds.
    if (ConfirmaLinhaUnica()) confirmSingleHit();
}

void TF_PesquisaGlobalReportBase::statusLine() {
    // A hidden panel means no status column, so no status line is added.
    if (!ui::IsVisible(pnlAtivo)) return;
    const bool ativos = chkAtivos->isChecked();
    const bool inativos = chkInativos->isChecked();
    QString linha;
    // Exactly one box ticked filters. Ativos alone adds " AND " plus the quoted status name plus "
    // = 1 ". Both ticked add an empty line and no filter.
    if (ativos != inativos)
        linha = QStringLiteral(" AND %1 = %2 ").arg(data::quoteName(campoAtivo_), ativos ? "1" : "0");
    query.SQL.Add(linha);
}

void TF_PesquisaGlobalReportBase::SituacaoAlterada() {
    // Any change of status runs the whole search again.
    B_LocalizaClick();
}
void TF_PesquisaGlobalReportBase::chkAtivosClick() {
    SituacaoAlterada();
}
void TF_PesquisaGlobalReportBase::chkInativosClick() {
    SituacaoAlterada();
}

void TF_PesquisaGlobalReportBase::cxGrid1DBTableView1DblClick() {
    // On an empty result the double-click does nothing.
    if (query.IsEmpty()) return;
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        // In multiple choice the clicked row is ticked first, so it is in the result even if it
        // was not ticked before.
        query.Edit();
        query.FieldByName(kSel).SetAsInteger(1);
        query.Post();
    }
    B_OK->Click();
}

void TF_PesquisaGlobalReportBase::cxGrid1DBTableView1CustomDrawCell(int row, const ui::GridColumn&,
                                                                    ui::CellStyle& style) const {
    // The current row keeps the focus colours whatever its status.
    if (row == query.viewCurrent()) {
        style.foreground = Qt::white;
        style.background = corFundoFocado();
        return;
    }
    // Status is read only while the status panel is shown; otherwise every other row is black.
    const ui::GridColumn* situacao = ui::IsVisible(pnlAtivo) ? cxGrid1->ColumnByField(campoAtivo_) : nullptr;
    // A status other than "1", such as "0", paints the row red.
    style.foreground = situacao && situacao->Value(row).toString() != QLatin1String("1") ? Qt::red : Qt::black;
}

void TF_PesquisaGlobalReportBase::b_SelecionarTodosClick() {
    // The three tick buttons differ only in the Marcacao mode passed to MarcaTodos on SEL.
    MarcaTodos(query, kSel, Marcacao::Todos);
}
void TF_PesquisaGlobalReportBase::b_DesmarcarTodosClick() {
    MarcaTodos(query, kSel, Marcacao::Nenhum);
}
void TF_PesquisaGlobalReportBase::b_InverterSelecaoClick() {
    MarcaTodos(query, kSel, Marcacao::Inverter);
}
