/*
 * Turns the single-choice search into a report-parameter picker driven by the parametrosPesquisa
 * record. Open calls executa, which wraps parametrosPesquisa.Sql as subquery T and opens it so
 * montaColunas can read the fields. executa then applies the defaults, shows the dialog modally,
 * and returns a list, or nullopt on cancel or error. When the statement has a status column, an
 * Ativos/Inativos strip adds an AND filter to each search, and rows not marked 1 are painted red.
 * In multiple choice the SEL column becomes the tick column that the three buttons set, clear or
 * invert, and the result lists the ticked rows. The record is reset after OK, on any other close
 * and on any exception.
 */
#include "tracepoint/frame/C_PesquisaGlobalReportBase.h"

#include "platform/core/exception.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/cursor.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/menu.h"
#include "platform/ui/tool_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QPainter>
#include <QScopeGuard>
#include <QStyleOptionButton>

namespace {

// Heights in pixels of the status strip above the grid and the tick buttons below it; the grid
// takes the space between them.
constexpr int kAlturaSituacao = 26;
constexpr int kAlturaMarcacao = 34;
constexpr int kLarguraMinimaColuna = 50;
// montaColunas matches this name ignoring case, while sel() looks the field up by this exact text.
constexpr char kSel[] = "SEL";

// The glyph of a tick button: a check box ticked, clear or half-ticked (invert).
QIcon iconeMarcacao(QWidget* widget, QStyle::StateFlag estado) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionButton opcao;
    opcao.initFrom(widget);
    opcao.rect = pixmap.rect();
    // State_On, State_Off and State_NoChange give the ticked, clear and half-ticked looks for
    // select all, clear all and invert.
    opcao.state = QStyle::State_Enabled | estado;
    widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opcao, &painter, widget);
    return QIcon(pixmap);
}

ui::SpeedButton* botaoMarcacao(const char* nome, const QString& dica, QStyle::StateFlag estado, QFrame* painel,
                               int x) {
    auto* b = new ui::SpeedButton(QString::fromLatin1(nome), QString(), painel);
    b->setToolTip(dica);
    b->setIcon(iconeMarcacao(b, estado));
    b->setGeometry(x, 4, 28, 26);
    return b;
}

QColor corFundoFocado() { return QColor(10, 36, 106); }

}  // namespace

TF_PesquisaGlobalReportBase::TF_PesquisaGlobalReportBase(QWidget* owner, const QString& name)
    : TF_PesquisaGlobalBase(owner, name) {
    resize(640, 460);
    // Panel1 sits at y 28 with height 56, so its bottom() is 83. The status strip therefore spans
    // 84 to 109, and the grid starts at 110.
    const int topoGrade = Panel1->geometry().bottom() + 1 + kAlturaSituacao;

    pnlAtivo = new QFrame(this);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    pnlAtivo->setGeometry(0, Panel1->geometry().bottom() + 1, width(), kAlturaSituacao);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setGeometry(4, 3, 90, 20);
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    chkInativos->setGeometry(100, 3, 90, 20);

    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    // With the height of 460, the grid is 460 − 110 − 34 = 316 pixels tall.
    cxGrid1->setGeometry(0, topoGrade, width(), height() - topoGrade - kAlturaMarcacao);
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

    pnlMultiplasSelecao = new QFrame(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->setGeometry(0, height() - kAlturaMarcacao, width(), kAlturaMarcacao);
    b_SelecionarTodos = botaoMarcacao("b_SelecionarTodos", QStringLiteral("Selecionar Todos"), QStyle::State_On,
                                      pnlMultiplasSelecao, 4);
    b_DesmarcarTodos = botaoMarcacao("b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"), QStyle::State_Off,
                                     pnlMultiplasSelecao, 34);
    b_InverterSelecao = botaoMarcacao("b_InverterSelecao", QString::fromUtf8("Inverter Seleção"),
                                      QStyle::State_NoChange, pnlMultiplasSelecao, 64);

    // what differs from the single-choice dialog: the columns are laid out by
    // Open, the search is this dialog's own, titles do not order
    query.AfterOpen = nullptr;
    // The base constructor's lambdas call the base's FormShow and B_LocalizaClick. These are not
    // virtual, so they are rebound here to this class's versions of the same name.
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction&) { FormClose(); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    cxGrid1->OnTitleClick = nullptr;
    cxGrid1->OnDblClick = [this] { cxGrid1DBTableView1DblClick(); };
    cxGrid1->OnCellStyle = [this](int row, const ui::GridColumn& column, ui::CellStyle& style) {
        cxGrid1DBTableView1CustomDrawCell(row, column, style);
    };
    // as a check box's click: on every change of its state, also by the program
    connect(chkAtivos, &QCheckBox::toggled, this, [this] { ui::Guard([this] { chkAtivosClick(); }); });
    connect(chkInativos, &QCheckBox::toggled, this, [this] { ui::Guard([this] { chkInativosClick(); }); });
    b_SelecionarTodos->OnClick = [this] { b_SelecionarTodosClick(); };
    b_DesmarcarTodos->OnClick = [this] { b_DesmarcarTodosClick(); };
    b_InverterSelecao->OnClick = [this] { b_InverterSelecaoClick(); };

    // Every instance starts from a default record, which the caller fills before Open.
    LimpaParametros();
}

TF_PesquisaGlobalReportBase::~TF_PesquisaGlobalReportBase() = default;

void TF_PesquisaGlobalReportBase::LimpaParametros() { parametrosPesquisa = TParametrosPesquisa{}; }

void TF_PesquisaGlobalReportBase::baseStatement() {
    query.Close();
    // Only closes the query and rewrites its statement; each caller decides when to open it.
    query.SQL = {"SELECT T.*  FROM (", parametrosPesquisa.Sql, ") T ", data::kClausulaWhere, data::kClausulaOrderBy};
}

void TF_PesquisaGlobalReportBase::MontaSqlBase() {
    baseStatement();
    query.Open();
}

// Nothing a caller gets wrong is reported: the record goes back to its defaults
// and no list comes back, as when the user cancels.
std::optional<QStringList> TF_PesquisaGlobalReportBase::Open() {
    try {
        // Catches everything, including the missing-SEL exception from montaColunas and any
        // database error during the open or the modal run.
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
    // The test looks for the text anywhere in the statement. Example: a query that only mentions
    // INATIVO_EM still gets ATIVO as its status name; montaColunas then finds no such field and
    // the strip stays hidden.
    if (parametrosPesquisa.nomeCampoAtivo.isEmpty() && parametrosPesquisa.Sql.toUpper().contains("ATIVO"))
        parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ATIVO");

    // resultado runs before this guard fires, so the rows are still there when the list is built.
    const auto fecha = qScopeGuard([this] { query.Close(); });
    MontaSqlBase();
    ui::SetVisible(B_Localiza, true);
    ui::SetVisible(Panel1, true);
    Pesquisar1->SetEnabled(true);
    montaColunas(multipla);
    selecionaPadroes();
    // Tag 1 makes the base FormShow put the focus in the word field.
    ui::SetTag(this, 1);

    if (ShowModal() != ui::mrOk) return std::nullopt;
    QStringList lista = resultado(multipla);
    // The record is cleared only after an OK; the other closes were cleared by FormClose or the
    // catch in Open.
    LimpaParametros();
    return lista;
}

// The offered columns are the statement's less its status column and, in
// multiple choice, SEL, which is the tick column. Every other column is shown
// (the status column is hidden wherever it stands), however many there are.
void TF_PesquisaGlobalReportBase::montaColunas(bool multipla) {
    const QString ativo = parametrosPesquisa.nomeCampoAtivo;
    QString campoSel;
    campoAtivo_.clear();
    ComboBox1->clear();
    for (int i = 0; i < query.FieldCount(); ++i) {
        const QString nome = query.Fields(i).FieldName();
        ComboBox1->addItem(nome);
        // The field name is upper-cased before the comparison, so nomeCampoAtivo matches only when
        // it is given in upper case.
        if (!ativo.isEmpty() && nome.toUpper() == ativo) campoAtivo_ = nome;
        if (multipla && nome.toUpper() == QLatin1String(kSel)) campoSel = nome;
    }
    if (multipla && campoSel.isEmpty())
        throw core::Exception(QStringLiteral("A multiple choice needs a SEL column in its statement."));
    if (!campoAtivo_.isEmpty()) ComboBox1->removeItem(ComboBox1->findText(campoAtivo_, Qt::MatchExactly));
    // Example: fields ID, NOME, ATIVO and SEL in multiple choice leave ID, NOME and SEL here. That
    // makes 3, so the columns stretch instead of fitting their contents.
    const int oferecidas = ComboBox1->count();  // SEL still among them

    cxGrid1->ClearColumns();
    cxGrid1->SetReadOnly(!multipla);
    // SEL becomes the first grid column, an editable check storing "1" or "0". Only multiple
    // choice makes the grid editable, and every other column is read-only.
    if (multipla) cxGrid1->AddColumn(campoSel, QString()).AsCheck("1", "0");
    for (int i = 0; i < query.FieldCount(); ++i) {
        const QString nome = query.Fields(i).FieldName();
        if (nome == campoSel || nome == campoAtivo_) continue;
        cxGrid1->AddColumn(nome).SetReadOnly(true);
    }
    // Added last and hidden, so the cell painting can still find it through ColumnByField.
    if (!campoAtivo_.isEmpty()) cxGrid1->AddColumn(campoAtivo_).SetVisible(false);  // read by the painting
    cxGrid1->horizontalHeader()->setSectionResizeMode(oferecidas > 3 ? QHeaderView::ResizeToContents
                                                                     : QHeaderView::Stretch);
    if (multipla) ComboBox1->removeItem(ComboBox1->findText(campoSel, Qt::MatchExactly));
    // a status column the result lacks would fail every search: no status filter then
    ui::SetVisible(pnlAtivo, !campoAtivo_.isEmpty());
}

// A preselected column past the offered ones takes the first (a one-column
// statement with the default record would otherwise search no column at all).
void TF_PesquisaGlobalReportBase::selecionaPadroes() {
    const int coluna = parametrosPesquisa.DefaultField.toInt() - 1;
    // Example: a DefaultField of 5 with 3 offered columns gives index 4, which is out of range, so
    // the first column is chosen.
    ComboBox1->setCurrentIndex(coluna >= 0 && coluna < ComboBox1->count() ? coluna : 0);
    // DefaultOperator counts from 1. A value of 0, or text that is not a number, gives index −1,
    // which leaves no operator selected.
    ComboBox2->setCurrentIndex(parametrosPesquisa.DefaultOperator.toInt() - 1);
}

data::Field& TF_PesquisaGlobalReportBase::sel() const { return query.FieldByName(kSel); }

// OK on an empty result chooses nothing: an empty list, in either mode.
QStringList TF_PesquisaGlobalReportBase::resultado(bool multipla) {
    QStringList lista;
    if (query.IsEmpty()) return lista;
    // The +1 steps over SEL, so in multiple choice SEL must be the query's first field. A
    // ColunaResultado of 0 then reads Fields(1).
    const int campo = ColunaResultado() + (multipla ? 1 : 0);
    // In single choice the value comes from the row under the cursor.
    if (!multipla) return {query.Fields(campo).AsString()};
    query.DisableControls();
    const auto libera = qScopeGuard([this] { query.EnableControls(); });
    query.First();
    if (query.RecordCount() == 1) return {query.Fields(campo).AsString()};  // ticked or not
    for (; !query.Eof(); query.Next())
        if (core::isOne(sel().Value())) lista << query.Fields(campo).AsString();
    return lista;
}

void TF_PesquisaGlobalReportBase::FormShow() {
    // setChecked fires toggled only when the state changes, and each change runs a search. The
    // explicit call below runs one more.
    chkAtivos->setChecked(true);
    chkInativos->setChecked(false);
    TF_PesquisaGlobalBase::FormShow();
    B_LocalizaClick();
}

void TF_PesquisaGlobalReportBase::FormClose() {
    // After OK the record is kept, because executa still needs it and clears it itself.
    if (ModalResult() != ui::mrOk) LimpaParametros();
}

void TF_PesquisaGlobalReportBase::B_LocalizaClick() {
    // The warning applies only while the status strip is shown; without it no status filter is
    // added.
    if (ui::IsVisible(pnlAtivo) && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        ui::dialogs().MessageBox(QString::fromUtf8("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                                 QString::fromUtf8("Informação"), ui::MsgIcon::Information, ui::MsgButtons::Ok);
        return;
    }
    {
        ui::HourGlass cursor;
        const data::WordSearch pesquisa = PesquisaDigitada();  // the column's kind, while the rows are there
        baseStatement();  // the search replaces the rows at once: the base rows need no run of their own
        data::applyWordSearch(query, pesquisa);
        statusLine();
        query.Open();
    }
    // The 7Report override returns false while a status box is driving the search, so the rows are
    // only shown then.
    if (ConfirmaLinhaUnica()) confirmSingleHit();
}

void TF_PesquisaGlobalReportBase::statusLine() {
    if (!ui::IsVisible(pnlAtivo)) return;
    const bool ativos = chkAtivos->isChecked();
    const bool inativos = chkInativos->isChecked();
    QString linha;
    // With exactly one box ticked, the filter becomes "AND name = 1" or "= 0". With both ticked,
    // an empty line is added and there is no filter. Neither ticked never gets here, because
    // B_LocalizaClick stops first.
    if (ativos != inativos)
        linha = QStringLiteral(" AND %1 = %2 ").arg(data::quoteName(campoAtivo_), ativos ? "1" : "0");
    query.SQL.Add(linha);
}

// The base only reruns the search; derived dialogs wrap it.
void TF_PesquisaGlobalReportBase::SituacaoAlterada() { B_LocalizaClick(); }
void TF_PesquisaGlobalReportBase::chkAtivosClick() { SituacaoAlterada(); }
void TF_PesquisaGlobalReportBase::chkInativosClick() { SituacaoAlterada(); }

void TF_PesquisaGlobalReportBase::cxGrid1DBTableView1DblClick() {
    if (query.IsEmpty()) return;
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        // In multiple choice, a double click ticks the row first, so the list returned by OK
        // includes it.
        query.Edit();
        sel().SetAsInteger(1);
        query.Post();
    }
    B_OK->Click();
}

void TF_PesquisaGlobalReportBase::cxGrid1DBTableView1CustomDrawCell(int row, const ui::GridColumn&,
                                                                    ui::CellStyle& style) const {
    // The current row always gets the focus colours, whether or not the grid has the focus.
    if (row == query.viewCurrent()) {
        style.foreground = Qt::white;
        style.background = corFundoFocado();
        return;
    }
    const ui::GridColumn* situacao = ui::IsVisible(pnlAtivo) ? cxGrid1->ColumnByField(campoAtivo_) : nullptr;
    // Any status value other than "1", empty included, paints the row red. While the status strip
    // is hidden, every row is black.
    style.foreground = situacao && situacao->Value(row).toString() != QLatin1String("1") ? Qt::red : Qt::black;
}

void TF_PesquisaGlobalReportBase::marcaTodos(int (*novo)(int atual)) {
    if (query.IsEmpty()) return;
    // The record number is kept so the cursor returns to the same row after the sweep.
    const int atual = query.RecNo();
    // The grid does not follow each step of the sweep, and the guard re-enables it on every exit.
    query.DisableControls();
    const auto libera = qScopeGuard([this] { query.EnableControls(); });
    data::Field& marca = sel();
    for (query.First(); !query.Eof(); query.Next()) {
        query.Edit();
        marca.SetAsInteger(novo(int(marca.AsInteger())));
        query.Post();
    }
    query.SetRecNo(atual);
}

void TF_PesquisaGlobalReportBase::b_SelecionarTodosClick() {
    marcaTodos([](int) { return 1; });
}

void TF_PesquisaGlobalReportBase::b_DesmarcarTodosClick() {
    marcaTodos([](int) { return 0; });
}

void TF_PesquisaGlobalReportBase::b_InverterSelecaoClick() {
    // Any non-zero value counts as ticked and becomes 0.
    marcaTodos([](int atual) { return atual != 0 ? 0 : 1; });
}
