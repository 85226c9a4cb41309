#include "tracedlots/framework/C_PesquisaMultiplaSelecao.h"

#include "platform/core/exception.h"
#include "platform/data/word_search.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/menu.h"

#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>

namespace {

constexpr char kSel[] = "SEL";

enum class Glyph { All, None, Invert };

// A box ticked, a box clear, or one of each.
QIcon tickGlyph(Glyph glyph) {
    QPixmap pixmap(20, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const auto box = [&p](int x, bool ticked) {
        p.setPen(QPen(QColor(0, 0, 128), 1.2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(x + 0.5, 3.5, 9, 9));
        if (!ticked) return;
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.drawPolyline(QPolygonF({QPointF(x + 2.5, 8), QPointF(x + 4.5, 10.5), QPointF(x + 8, 5)}));
    };
    box(1, glyph != Glyph::None);
    box(10, glyph == Glyph::All);
    return QIcon(pixmap);
}

ui::SpeedButton* tickButton(const QString& name, Glyph glyph, const QString& hint, QWidget* panel, int x) {
    auto* b = new ui::SpeedButton(name, {}, panel);
    b->setIcon(tickGlyph(glyph));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setGeometry(x, 28, 26, 24);
    return b;
}

}  // namespace

TF_PesquisaMultiplaSelecao::TF_PesquisaMultiplaSelecao(QWidget* owner)
    : TF_PesquisaPalavraBase(owner, QStringLiteral("F_PesquisaMultiplaSelecao"), QStringLiteral("cxGrid1"),
                             QStringLiteral("&Localizar"), data::searchOperators(), QStringLiteral("Localizar")) {
    query.Name = QStringLiteral("QueryConsulta");
    query.SetDatabaseName(QStringLiteral("Data_Base"));
    query.CachedUpdates = true;
    query.UpdateObject = &UpdateSQL1;
    query.DeclareField(kSel, data::FieldType::Int32);
    query.DeclareSelectionField(kSel);

    B_Localiza = addLocalizaButton();
    searchButton_ = B_Localiza;
    ui::events(Word_Search).PopupMenu = PopupMenu2;
    b_SelecionarTodos = tickButton(QStringLiteral("b_SelecionarTodos"), Glyph::All,
                                   QStringLiteral("Selecionar Todos"), Panel1, 550);
    b_DesmarcarTodos = tickButton(QStringLiteral("b_DesmarcarTodos"), Glyph::None,
                                  QStringLiteral("Desmarcar Todos"), Panel1, 578);
    b_InverterSelecao = tickButton(QStringLiteral("b_InverterSelecao"), Glyph::Invert,
                                   QStringLiteral("Inverter Seleção"), Panel1, 606);
    DBGrid1->OnDblClick = {};  // a double click ticks a row, it never confirms

    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    b_SelecionarTodos->OnClick = [this] { b_SelecionarTodosClick(); };
    b_DesmarcarTodos->OnClick = [this] { b_DesmarcarTodosClick(); };
    b_InverterSelecao->OnClick = [this] { b_InverterSelecaoClick(); };
}

std::optional<QStringList> TF_PesquisaMultiplaSelecao::Open(const QString& SQL, int ResultField, int DefaultField,
                                                            int DefaultOperator, const QString& OrderField) {
    query.Close();
    query.SQL = {"SELECT 0 SEL, V.* FROM (", "SELECT * FROM (", SQL, ")) V", data::kClausulaWhere,
                 data::kClausulaOrderBy};
    if (!OrderField.isEmpty()) query.SQL.Add("ORDER BY V." + data::quoteName(OrderField.trimmed()));
    const auto fecha = qScopeGuard([this] { query.Close(); });  // the ticks go with the rows
    query.Open();
    if (query.FieldCount() - 1 > kMaxColunas)
        throw core::Exception(QStringLiteral("The multiple-choice search shows at most %1 columns of the statement; "
                                             "it has %2.")
                                  .arg(kMaxColunas)
                                  .arg(query.FieldCount() - 1));

    ui::SetVisible(B_Localiza, true);
    ui::SetVisible(Panel1, true);
    Pesquisar1->SetEnabled(true);
    bindColumns();
    fillColumnList(DefaultField, kSel);
    ComboBox2->setCurrentIndex(DefaultOperator - 1);
    ui::SetTag(this, 1);

    if (ShowModal() != ui::mrOk) return std::nullopt;
    return resultado(ResultField);
}

// The tick first, editable; the caller's columns after it, titled by their names.
void TF_PesquisaMultiplaSelecao::bindColumns() {
    DBGrid1->ClearColumns();
    for (int i = 0; i < query.FieldCount(); ++i) {
        const QString nome = query.Fields(i).FieldName();
        ui::GridColumn& coluna = DBGrid1->AddColumn(nome, nome);
        if (nome.toUpper() == QLatin1String(kSel)) coluna.AsCheck("1", "0").SetCaption({});
        else coluna.SetReadOnly(true);
    }
    DBGrid1->resizeColumnsToContents();
}

std::optional<QStringList> TF_PesquisaMultiplaSelecao::resultado(int ResultField) {
    QStringList lista;
    query.First();
    if (query.RecordCount() == 1) {
        lista << query.Fields(ResultField).AsString();
        return lista;
    }
    const data::Field& sel = query.FieldByName(kSel);
    for (; !query.Eof(); query.Next())
        if (sel.AsInteger() == 1) lista << query.Fields(ResultField).AsString();
    return lista;
}

void TF_PesquisaMultiplaSelecao::B_LocalizaClick() {
    searchWord();
    confirmSingleHit();
}

// Every row in the grid's order, then back to the row the user was on.
template <class Tick> void TF_PesquisaMultiplaSelecao::marcaTodos(Tick tick) {
    if (!query.Active() || query.IsEmpty()) return;
    const int atual = query.RecNo();
    query.DisableControls();
    const auto volta = qScopeGuard([&] {
        query.SetRecNo(atual);
        query.EnableControls();
    });
    data::Field& sel = query.FieldByName(kSel);
    for (query.First(); !query.Eof(); query.Next()) {
        query.Edit();
        sel.SetAsInteger(tick(sel.AsInteger() != 0) ? 1 : 0);
        query.Post();
    }
}

void TF_PesquisaMultiplaSelecao::b_SelecionarTodosClick() {
    marcaTodos([](bool) { return true; });
}

void TF_PesquisaMultiplaSelecao::b_DesmarcarTodosClick() {
    marcaTodos([](bool) { return false; });
}

void TF_PesquisaMultiplaSelecao::b_InverterSelecaoClick() {
    marcaTodos([](bool ticked) { return !ticked; });
}
