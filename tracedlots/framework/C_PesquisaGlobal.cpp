/*
 * A single-choice search dialog that opens a statement written by the caller, lets the user pick a
 * row and returns one of its fields. The file also holds the title-click reordering used on grids.
 * Open may bind :WordSearch from the typed word and the chosen mode, then reads the rows before
 * the dialog shows. On OK it copies every field of the current row into Results for GetResults. A
 * title click rewrites the statement text and falls back to the previous text when the database
 * refuses it.
 */
#include "tracedlots/framework/C_PesquisaGlobal.h"

#include "platform/core/exception.h"
#include "platform/data/word_search.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/cursor.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/menu.h"
#include "tracedlots/framework/siLang.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

namespace {

QRadioButton* modo(const QString& name, const QString& caption, const QString& hint, QWidget* panel, int x) {
    auto* r = new QRadioButton(caption, panel);
    r->setObjectName(name);
    r->setToolTip(hint);
    // The three modes share one row at y 4, at x 118, 232 and 346, each 110 wide.
    r->setGeometry(x, 4, 110, 20);
    return r;
}

}  // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* owner)
    : TF_PesquisaBase(owner, QStringLiteral("F_PesquisaGlobal"), QStringLiteral("DBGrid1"),
                      QStringLiteral("&Pesquisar")) {
    query.Name = QStringLiteral("Query");
    query.SetDatabaseName(QStringLiteral("Data_Base"));
    ScreenCenter = true;

    B_Tabela = addToolButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"));
    ui::SetVisible(B_Tabela, false);
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(4, 4, 110, 20);
    RadioConteudo = modo(QStringLiteral("RadioConteudo"), QStringLiteral("Conteúdo"),
                         QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"), Panel1, 118);
    // With "Conteúdo" preselected, a fresh dialog matches the word anywhere in the field.
    RadioConteudo->setChecked(true);
    RadioIniciado = modo(QStringLiteral("RadioIniciado"), QStringLiteral("Iniciado por"),
                         QStringLiteral("Considera o início do campo para executar a pesquisa"), Panel1, 232);
    RadioFinalizado = modo(QStringLiteral("RadioFinalizado"), QStringLiteral("Finalizado por"),
                           QStringLiteral("Considera o final do campo para executar a pesquisa"), Panel1, 346);
    Word_Search->setGeometry(4, 28, 524, 22);
    B_Pesquisa = new ui::SpeedButton(QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    B_Pesquisa->setGeometry(532, 27, 100, 24);
    searchButton_ = B_Pesquisa;
    Pesquisar2 = PopupMenu2->AddItem(QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"), Qt::Key_Return);
    ui::events(Panel1).PopupMenu = PopupMenu2;
    DBGrid1->SetReadOnly(true);

    // Sets the grid's columns from the fields after every open, including the reopen after a
    // search or a reorder.
    query.AfterOpen = [this](data::Query&) { columnsFollowFields(); };
    B_Pesquisa->OnClick = [this] { B_PesquisaClick(); };
    Pesquisar2->OnClick = [this] { Pesquisar2Click(); };
    DBGrid1->OnTitleClick = [this](ui::GridColumn& column) { DBGrid1TitleClick(column); };
}

// The rows are read before the dialog shows, so that a statement the database
// rejects reaches the caller and no empty dialog is left on the screen.
core::Variant TF_PesquisaGlobal::Open() {
    Pesquisar1->SetEnabled(WordSearch);
    Word_Search->clear();
    ui::SetVisible(Panel1, WordSearch);
    // The word is cleared just before, so the first open binds the empty-word pattern and not a
    // value left from an earlier use.
    if (WordSearch) bindWord();
    // The guard closes the query on every exit from Open: on cancel, after the field copy, or when
    // Open throws.
    const auto fecha = qScopeGuard([this] { query.Close(); });
    query.Close();
    query.Open();

    // A cancel leaves Results as they were, so GetResults still returns the last confirmed row.
    if (ShowModal() != ui::mrOk) return core::Variant::Null();
    Results.clear();
    for (int i = 0; i < query.FieldCount(); ++i) Results.push_back(query.Fields(i).Value());
    // The fields are read while the query is still open; ResultField counts from 1, so 1 reads
    // Fields(0).
    return query.Fields(ResultField - 1).Value();
}

core::Variant TF_PesquisaGlobal::GetResults(int index) const {
    if (Results.empty()) return core::Variant::Null();
    // With 3 fields, index 3 returns Results[2], while 0 or 4 throws.
    if (index < 1 || index > int(Results.size()))
        throw core::Exception(QStringLiteral("GetResults: the confirmed row has no field %1.").arg(index));
    return Results[std::size_t(index - 1)];
}

void TF_PesquisaGlobal::FormShow() {
    if (WordSearch) SetFocus(Word_Search);
}

// The word is the parameter, never SQL text; an empty word with "Conteúdo"
// matches every value that is not null.
void TF_PesquisaGlobal::bindWord() {
    const QString word = Word_Search->text().toUpper().trimmed();
    QString valor = word;
    // Example: " abc " becomes "ABC", then "%ABC%" for Conteúdo, "ABC%" for Iniciado and "%ABC"
    // for Finalizado.
    if (RadioConteudo->isChecked()) valor = '%' + word + '%';
    else if (RadioIniciado->isChecked()) valor = word + '%';
    else if (RadioFinalizado->isChecked()) valor = '%' + word;
    query.ParamByName("WordSearch").SetAsString(valor);
}

void TF_PesquisaGlobal::B_PesquisaClick() {
    bindWord();
    query.Close();
    query.Open();
}

void TF_PesquisaGlobal::Pesquisar2Click() {
    B_Pesquisa->Click();
    // The search runs through the button's click, then the focus moves to the grid so a row can be
    // picked.
    SetFocus(DBGrid1);
}

void TF_PesquisaGlobal::DBGrid1TitleClick(ui::GridColumn& column) { OrdenaPorTitulo(*DBGrid1, column); }

QString TextoOrdenadoPorTitulo(const QString& text, const QString& fieldName) {
    const QString lower = text.toLower();
    const qsizetype a = lower.indexOf(QLatin1String("where"));
    const qsizetype b = lower.indexOf(QLatin1String("order by"));
    // A trailing newline is left out of both tails; the offsets 6 and 9 skip the keyword and one
    // more character, capped at the end.
    const qsizetype end = text.endsWith('\n') ? text.size() - 1 : text.size();

    QString head = text;
    if (a >= 0) head = text.left(a);
    else if (b >= 0) head = text.left(b);
    QString condicao;
    if (a >= 0) {
        const qsizetype from = std::min(a + 6, end);
        condicao = text.mid(from, std::max<qsizetype>((b > a ? b : end) - from, 0)).trimmed();
    }
    QString ordemAntiga;
    if (b >= 0) {
        const qsizetype from = std::min(b + 9, end);
        ordemAntiga = text.mid(from, end - from);
    }

    const QString campo = data::quoteName(fieldName);
    const QString asc = QStringLiteral(" ASC /* ORDER ASC */");
    const QString direcao =
        text.contains(QStringLiteral(" order by ") + campo + asc) ? QStringLiteral(" DESC /* ORDER DESC */") : asc;
    QString novo = head;
    if (!condicao.isEmpty()) novo += QStringLiteral(" where ") + condicao;
    if (ordemAntiga != campo) novo += QStringLiteral(" order by ") + campo + direcao;
    return novo;
}

void OrdenaPorTitulo(ui::DBGrid& grid, const ui::GridColumn& column) {
    const ui::HourGlass cursor;
    data::Query* query = grid.DataSet();
    if (!query) return;
    const QString anterior = query->SQL.Text();
    // The values are saved before the text changes and copied back by name after each SetText; a
    // saved name that the new text lacks is skipped.
    const data::Params valores = query->Parameters();
    const auto devolveValores = [&] {
        for (int i = 0; i < valores.Count(); ++i)
            if (data::Param* p = query->FindParam(valores[i].Name())) *p = valores[i];
    };

    query->Close();
    query->SQL.SetText(TextoOrdenadoPorTitulo(anterior, column.FieldName()));
    devolveValores();
    try {
        query->Open();
    } catch (const std::exception&) {
        MessageDlg(QStringLiteral("Erro no filtro!"), ui::MsgIcon::Error, ui::MsgButtons::Ok);
        query->Close();
        query->SQL.SetText(anterior);
        devolveValores();
        query->Open();
    }
}
