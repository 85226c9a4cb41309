/*
 * Builds the multiple-choice search dialog on the word-search base. The constructor sets up the
 * query with the selection field SEL and adds the locate and tick buttons. Open wraps the caller's
 * SELECT so SEL comes first, binds the grid and shows the dialog modally, and the tick buttons
 * hand SEL to MarcaTodos. The query is opened in Open and closed by a scope guard on every way
 * out, so ticks, kept as cached edits, last only one call.
 */
#include "tracedlots/framework/C_PesquisaMultiplaSelecao.h"

#include "platform/core/exception.h"
#include "platform/data/word_search.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/menu.h"
#include "common/C_PesquisaMarcacao.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QScopeGuard>

namespace {

// The tick column's name, shared by the SQL wrapper in Open, the grid binding and the marking
// helpers.
constexpr char kSel[] = "SEL";

}  // namespace

TF_PesquisaMultiplaSelecao::TF_PesquisaMultiplaSelecao(QWidget* owner)
    : TF_PesquisaPalavraBase(owner, QStringLiteral("F_PesquisaMultiplaSelecao"), QStringLiteral("cxGrid1"),
                             QStringLiteral("&Localizar"), data::searchOperators(), QStringLiteral("Localizar")) {
    query.Name = QStringLiteral("QueryConsulta");
    query.SetDatabaseName(QStringLiteral("Data_Base"));
    // Cached updates routed to UpdateSQL1 keep the ticks as edits of the rows read.
    query.CachedUpdates = true;
    query.UpdateObject = &UpdateSQL1;
    // SEL is declared as Int32 before any SQL is set; the grid later binds it as a check of "1"
    // and "0".
    query.DeclareField(kSel, data::FieldType::Int32);
    query.DeclareSelectionField(kSel);

    B_Localiza = addLocalizaButton();
    searchButton_ = B_Localiza;
    ui::events(Word_Search).PopupMenu = PopupMenu2;
    b_SelecionarTodos = BotaoMarcacao(QStringLiteral("b_SelecionarTodos"), Marcacao::Todos,
                                      QStringLiteral("Selecionar Todos"), Panel1, 550, 28);
    b_DesmarcarTodos = BotaoMarcacao(QStringLiteral("b_DesmarcarTodos"), Marcacao::Nenhum,
                                     QStringLiteral("Desmarcar Todos"), Panel1, 578, 28);
    b_InverterSelecao = BotaoMarcacao(QStringLiteral("b_InverterSelecao"), Marcacao::Inverter,
                                      QStringLiteral("Inverter Seleção"), Panel1, 606, 28);
    DBGrid1->OnDblClick = {};  // a double click ticks a row, it never confirms

    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    b_SelecionarTodos->OnClick = [this] { b_SelecionarTodosClick(); };
    b_DesmarcarTodos->OnClick = [this] { b_DesmarcarTodosClick(); };
    b_InverterSelecao->OnClick = [this] { b_InverterSelecaoClick(); };
}

std::optional<QStringList> TF_PesquisaMultiplaSelecao::Open(const QString& SQL, int ResultField, int DefaultField,
                                                            int DefaultOperator, const QString& OrderField) {
    query.Close();
    // The caller's SQL is nested twice so a constant 0 named SEL comes before V.*, followed by the
    // kClausulaWhere and kClausulaOrderBy lines: SELECT A, B FROM T becomes SELECT 0 SEL, V.* FROM
    // (SELECT * FROM (SELECT A, B FROM T)) V.
    query.SQL = {"SELECT 0 SEL, V.* FROM (", "SELECT * FROM (", SQL, ")) V", data::kClausulaWhere,
                 data::kClausulaOrderBy};
    // The order column is trimmed, quoted and qualified with V, and added only when given.
    if (!OrderField.isEmpty()) query.SQL.Add("ORDER BY V." + data::quoteName(OrderField.trimmed()));
    // The guard exists before Open, so the query also closes when the column check below throws or
    // the dialog is cancelled.
    const auto fecha = qScopeGuard([this] { query.Close(); });  // the ticks go with the rows
    query.Open();
    // FieldCount includes SEL, hence the minus one: a SELECT of 10 columns gives 11 fields, and 10
    // > 9 raises before the dialog shows.
    if (query.FieldCount() - 1 > kMaxColunas)
        throw core::Exception(QString::fromUtf8("A pesquisa de múltipla seleção mostra no máximo %1 colunas; "
                                                "a consulta tem %2.")
                                  .arg(kMaxColunas)
                                  .arg(query.FieldCount() - 1));

    ui::SetVisible(B_Localiza, true);
    ui::SetVisible(Panel1, true);
    Pesquisar1->SetEnabled(true);
    bindColumns();
    fillColumnList(DefaultField, kSel);
    // The operator list counts from 0 while the caller counts from 1, so DefaultOperator 3 selects
    // the third entry.
    ComboBox2->setCurrentIndex(DefaultOperator - 1);
    ui::SetTag(this, 1);

    // Any result but OK gives no list. On OK the ticked values are read before the guard closes
    // the query.
    if (ShowModal() != ui::mrOk) return std::nullopt;
    return ValoresMarcados(query, kSel, ResultField);
}

// The tick first, editable; the caller's columns after it, titled by their names.
void TF_PesquisaMultiplaSelecao::bindColumns() {
    // Columns are rebuilt on each Open, one per field in query order. SEL is matched regardless of
    // case and shown untitled as a check; every other column is read-only.
    DBGrid1->ClearColumns();
    for (int i = 0; i < query.FieldCount(); ++i) {
        const QString nome = query.Fields(i).FieldName();
        ui::GridColumn& coluna = DBGrid1->AddColumn(nome, nome);
        if (nome.toUpper() == QLatin1String(kSel)) coluna.AsCheck("1", "0").SetCaption({});
        else coluna.SetReadOnly(true);
    }
    DBGrid1->resizeColumnsToContents();
}

void TF_PesquisaMultiplaSelecao::B_LocalizaClick() {
    // confirmSingleHit runs after searchWord so it sees the rows the new search left.
    searchWord();
    confirmSingleHit();
}

// Each marking button applies MarcaTodos to SEL over the whole result: all, none or inverted.
void TF_PesquisaMultiplaSelecao::b_SelecionarTodosClick() { MarcaTodos(query, kSel, Marcacao::Todos); }
void TF_PesquisaMultiplaSelecao::b_DesmarcarTodosClick() { MarcaTodos(query, kSel, Marcacao::Nenhum); }
void TF_PesquisaMultiplaSelecao::b_InverterSelecaoClick() { MarcaTodos(query, kSel, Marcacao::Inverter); }
