/*
 * Builds the search dialogs in three layers that share one query and one grid. The base lays out
 * the tool strip, the word's panel and the grid, and sends every menu key and double-click through
 * a button's Click, so each action has one path. The word layer fills the column, comparison and
 * case controls and writes the typed word into the statement before reopening it. The
 * single-choice dialog wraps the caller's SELECT, shows itself modally and returns one field of
 * the chosen row. Derived constructors must set searchButton_, which F3, Enter and the word's key
 * handler all click.
 */
#include "common/C_PesquisaGlobalBase.h"

#include "platform/core/exception.h"
#include "platform/data/word_search.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/cursor.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/tool_bar.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// Upper case wins over lower case; when neither is checked, the rule is Identical, whatever
// RadioIdentico says.
data::SearchCase caseRule(const QRadioButton* maiuscula, const QRadioButton* minuscula) {
    if (maiuscula->isChecked()) return data::SearchCase::Upper;
    if (minuscula->isChecked()) return data::SearchCase::Lower;
    return data::SearchCase::Identical;
}

// The radios form the panel's second row at y 30 (30 + 20 = 50 of the panel's 56), under the
// combos at y 4.
QRadioButton* radio(const QString& name, const QString& caption, QWidget* panel, int x) {
    auto* r = new QRadioButton(caption, panel);
    r->setObjectName(name);
    r->setGeometry(x, 30, 110, 20);
    return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// What every search dialog has

TF_PesquisaBase::TF_PesquisaBase(QWidget* owner, const QString& name, const QString& gridName,
                                 const QString& pesquisar1)
    : ui::Form(owner) {
    setObjectName(name);
    SetCaption(QStringLiteral("Pesquisa "));
    resize(640, 420);

    ToolBar1 = new ui::ToolBar(QStringLiteral("ToolBar1"), this);
    // A fixed height keeps the layout from giving the strip any of the spare height.
    ToolBar1->setFixedHeight(28);
    B_OK = addToolButton(QStringLiteral("B_OK"), QStringLiteral("&OK"));
    B_Cancela = addToolButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // 56 holds two rows: combos and word at y 4, radios at y 30.
    Panel1->setFixedHeight(56);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));

    // query and DataSource1 are members, so the pointers the grid holds stay valid for the form's
    // life.
    DataSource1.SetDataSet(&query);
    DBGrid1 = new ui::DBGrid(gridName, this);
    DBGrid1->SetDataSource(&DataSource1);

    // the grid takes what the tool strip and a shown panel leave
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel1);
    // Stretch 1 gives the grid all the height left over. A hidden Panel1 gives its 56 pixels to
    // the grid.
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = new ui::PopupMenu(QStringLiteral("PopupMenu1"), this);
    Pesquisar1 = PopupMenu1->AddItem(QStringLiteral("Pesquisar1"), pesquisar1, Qt::Key_F3);
    OK1 = PopupMenu1->AddItem(QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return);
    Cancela1 = PopupMenu1->AddItem(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), Qt::Key_Escape);
    PopupMenu = PopupMenu1;
    ui::events(DBGrid1).PopupMenu = PopupMenu1;
    // PopupMenu2 starts empty; the word layer adds its Enter entry.
    PopupMenu2 = new ui::PopupMenu(QStringLiteral("PopupMenu2"), this);

    // FormShow is called through this at show time, so the derived override runs even though it is
    // set here.
    OnShow = [this] { FormShow(); };
    B_OK->OnClick = [this] { B_OKClick(); };
    B_Cancela->OnClick = [this] { B_CancelaClick(); };
    OK1->OnClick = [this] { OK1Click(); };
    Cancela1->OnClick = [this] { Cancela1Click(); };
    Pesquisar1->OnClick = [this] { Pesquisar1Click(); };
    // Double-click, like OK1 and Cancela1, goes through a button's Click, so OK has one path.
    DBGrid1->OnDblClick = [this] { DBGrid1DblClick(); };
}

TF_PesquisaBase::~TF_PesquisaBase() = default;

ui::SpeedButton* TF_PesquisaBase::addToolButton(const QString& name, const QString& caption) {
    auto* b = new ui::SpeedButton(name, caption, ToolBar1);
    // Each button takes the bar's ButtonWidth x ButtonHeight.
    b->resize(ToolBar1->ButtonWidth, ToolBar1->ButtonHeight);
    ToolBar1->Add(b);
    return b;
}

// Columns are kept only when their count and names match the fields in order. Fields A, B against
// columns A, B leave the grid untouched; fields A, B, C rebuild it.
void TF_PesquisaBase::columnsFollowFields() {
    bool same = DBGrid1->ColumnCount() == query.FieldCount();
    for (int i = 0; same && i < query.FieldCount(); ++i)
        same = DBGrid1->Columns(i).FieldName() == query.Fields(i).FieldName();
    if (same) return;
    DBGrid1->ClearColumns();
    for (int i = 0; i < query.FieldCount(); ++i) {
        const QString nome = query.Fields(i).FieldName();
        DBGrid1->AddColumn(nome, nome);  // the title a user reads, and clicks to order by it
    }
    // Widths come from the rows read at this open.
    DBGrid1->resizeColumnsToContents();
}

void TF_PesquisaBase::B_OKClick() {
    // The modal result ends ShowModal with this value.
    SetModalResult(ui::mrOk);
}
void TF_PesquisaBase::B_CancelaClick() {
    SetModalResult(ui::mrCancel);
}
void TF_PesquisaBase::DBGrid1DblClick() {
    B_OK->Click();
}
void TF_PesquisaBase::OK1Click() {
    B_OK->Click();
}
void TF_PesquisaBase::Cancela1Click() {
    B_Cancela->Click();
}
void TF_PesquisaBase::Pesquisar1Click() {
    // searchButton_ is whatever the derived dialog set.
    searchButton_->Click();
}

// ---------------------------------------------------------------------------
// The word search on a chosen column

TF_PesquisaPalavraBase::TF_PesquisaPalavraBase(QWidget* owner, const QString& name, const QString& gridName,
                                               const QString& pesquisar1, const QStringList& operators,
                                               const QString& localizar1)
    : TF_PesquisaBase(owner, name, gridName, pesquisar1) {
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Combo, operator and word sit side by side across the panel: 4–174, 178–278 and 282–632.
    ComboBox1->setGeometry(4, 4, 170, 22);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setGeometry(178, 4, 100, 22);
    ComboBox2->addItems(operators);
    Word_Search->setGeometry(282, 4, 350, 22);
    RadioMaiuscula = radio(QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"), Panel1, 4);
    // Upper case is the default rule.
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = radio(QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"), Panel1, 118);
    RadioIdentico = radio(QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"), Panel1, 232);

    // Enter reaches this entry only while the word's popup is PopupMenu2, which the derived
    // dialogs set.
    Localizar1 = PopupMenu2->AddItem(QStringLiteral("Localizar1"), localizar1, Qt::Key_Return);
    Localizar1->OnClick = [this] { Localizar1Click(); };
    ui::events(Word_Search).OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) {
        Word_SearchKeyDown(key, shift);
    };
}

ui::SpeedButton* TF_PesquisaPalavraBase::addLocalizaButton() {
    ui::SpeedButton* b = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"));
    b->setToolTip(QStringLiteral("Localiza um registro"));
    b->setEnabled(false);
    // The button starts disabled because the word starts empty; each edit then enables or disables
    // it.
    connect(Word_Search, &QLineEdit::textChanged, this, [this] { ui::Guard([this] { Word_SearchChange(); }); });
    return b;
}

// Example: fields ROWID, NOME, CODIGO with selected 1 choose NOME. Then ROWID is removed, NOME
// shifts to index 0 and stays current. Items are upper-cased before comparing, so dropped must be
// given in upper case; the search from the end removes only the last match.
void TF_PesquisaPalavraBase::fillColumnList(int selected, const QString& dropped) {
    ComboBox1->clear();
    for (int i = 0; i < query.FieldCount(); ++i) ComboBox1->addItem(query.Fields(i).FieldName());
    ComboBox1->setCurrentIndex(selected);
    if (dropped.isEmpty()) return;
    for (int i = ComboBox1->count() - 1; i >= 0; --i) {
        if (ComboBox1->itemText(i).toUpper() == dropped) {
            ComboBox1->removeItem(i);
            break;
        }
    }
}

QString TF_PesquisaPalavraBase::Predicado(const QString& operador, const QString& valor) {
    // Only the predicate's text is kept.
    return data::predicado(operador, valor).text;
}

void TF_PesquisaPalavraBase::FormShow() {
    // Open sets Tag 1 for word search and 0 otherwise.
    if (ui::Tag(this) == 1) {
        SetFocus(Word_Search);
        Word_Search->selectAll();
    } else {
        SetFocus(DBGrid1);
    }
}

void TF_PesquisaPalavraBase::Localizar1Click() {
    searchButton_->Click();
    // If the click ends with core::Abort, this line is skipped and focus stays in the word.
    SetFocus(DBGrid1);
}

void TF_PesquisaPalavraBase::Word_SearchChange() {
    searchButton_->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaPalavraBase::Word_SearchKeyDown(int& Key, Qt::KeyboardModifiers) {
    if (Key == ui::VK_RETURN) searchButton_->Click();
}

data::WordSearch TF_PesquisaPalavraBase::palavraDigitada() const {
    const QString coluna = ComboBox1->currentText();
    // With no field of that name, for example an empty list, the kind is Unknown.
    const data::Field* campo = query.FindField(coluna);
    return {coluna, campo ? campo->DataType() : data::FieldType::Unknown, ComboBox2->currentText(),
            caseRule(RadioMaiuscula, RadioMinuscula), Word_Search->text()};
}

void TF_PesquisaPalavraBase::searchWord() {
    // The hourglass lasts until the query has reopened.
    const ui::HourGlass cursor;
    // The statement is changed first and only then run, so one open serves the search.
    data::applyWordSearch(query, palavraDigitada());
    query.Open();
}

// No rows leave the dialog open with nothing done. One row confirms it through OK. Several move to
// the first row and end the handler with core::Abort.
void TF_PesquisaPalavraBase::confirmSingleHit() {
    const int linhas = query.RecordCount();
    if (linhas == 1) {
        B_OK->Click();
    } else if (linhas > 1) {
        query.First();
        throw core::Abort();
    }
}

// ---------------------------------------------------------------------------
// The single-choice dialog

TF_PesquisaGlobalBase::TF_PesquisaGlobalBase(QWidget* owner, const QString& name)
    : TF_PesquisaPalavraBase(owner, name, QStringLiteral("DBGrid1"), QStringLiteral("&Localizar"),
                             data::searchOperators(), QStringLiteral("Localizar")) {
    // searchButton_ must be set before F3 or Enter can be used.
    B_Localiza = addLocalizaButton();
    B_Tabela = addToolButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"));
    ui::SetVisible(B_Tabela, false);
    searchButton_ = B_Localiza;
    ui::events(Word_Search).PopupMenu = PopupMenu2;
    DBGrid1->SetReadOnly(true);

    // Runs on every open, including each search and each title-click reorder.
    query.AfterOpen = [this](data::Query&) { QueryAfterOpen(); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    DBGrid1->OnTitleClick = [this](ui::GridColumn& column) { DBGrid1TitleClick(column.FieldName()); };
}

TF_PesquisaGlobalBase::~TF_PesquisaGlobalBase() = default;

core::Variant TF_PesquisaGlobalBase::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                          pgStyle Style, const QString& OrderField) {
    // The statement can only be replaced while the query is closed.
    query.Close();
    // The caller's SQL becomes a subquery, so the marker lines can add WHERE and ORDER BY to any
    // SELECT. With OrderField " NOME ", a line "ORDER BY " plus the quoted, trimmed NOME follows
    // the markers.
    query.SQL = {"SELECT * FROM (", SQL, ")", data::kClausulaWhere, data::kClausulaOrderBy};
    if (!OrderField.isEmpty()) query.SQL.Add("ORDER BY " + data::quoteName(OrderField.trimmed()));
    // The guard closes the query on every way out, exceptions included, and only after the return
    // value below has been read.
    const auto fecha = qScopeGuard([this] { query.Close(); });
    query.Open();

    // pgSingle hides the search button and panel and disables F3.
    const bool palavra = Style == pgWordSearch;
    ui::SetVisible(B_Localiza, palavra);
    ui::SetVisible(Panel1, palavra);
    Pesquisar1->SetEnabled(palavra);
    if (palavra) {
        // the preselected column counts every field, a ROWID included
        fillColumnList(DefaultField - 1, QStringLiteral("ROWID"));
        // DefaultOperator counts from 1 as well.
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }
    ui::SetTag(this, palavra ? 1 : 0);

    if (ShowModal() != ui::mrOk) return core::Variant::Null();
    // ResultField counts from 1 and is read from the current row while the query is still open.
    return query.Fields(ResultField - 1).Value();
}

// A ROWID is there for the caller's ResultField only.
void TF_PesquisaGlobalBase::QueryAfterOpen() {
    // Columns are rebuilt before the hiding, so the hiding applies to this statement's columns.
    columnsFollowFields();
    for (int i = 0; i < DBGrid1->ColumnCount(); ++i)
        DBGrid1->Columns(i).SetVisible(DBGrid1->Columns(i).FieldName().toUpper() != QLatin1String("ROWID"));
}

void TF_PesquisaGlobalBase::B_LocalizaClick() {
    // The search runs first; the single-row check then decides whether the dialog closes.
    searchWord();
    confirmSingleHit();
}

void TF_PesquisaGlobalBase::DBGrid1TitleClick(const QString& fieldName) {
    OrdenaPeloMarcador(query, fieldName);
}

// Closes the query, rewrites the order through the ORDER BY marker and reopens; the WHERE marker's
// line is left as it is.
void OrdenaPeloMarcador(data::Query& query, const QString& fieldName) {
    const ui::HourGlass cursor;
    query.Close();
    data::putOrderBy(query.SQL, fieldName);
    query.Open();
}
