/*
 * Open turns the caller's SELECT into a subquery followed by the where and order-by marker lines,
 * opens it, and shows or hides the word-search panel by Style. It then runs the dialog modally and
 * returns one field of the current row. A search packs the chosen column, operator, case rule and
 * word through PesquisaDigitada, hands them to data::applyWordSearch, reopens, and lets
 * ConfereLinhas confirm a single row or stop on several. QueryAfterOpen keeps the grid's columns
 * in step with the fields, and title clicks reorder through data::putOrderBy. The form's Tag
 * carries the style from Open to FormShow.
 */
#include "tracepoint/frame/C_PesquisaGlobalBase.h"

#include "platform/core/exception.h"
#include "platform/data/word_search.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/menu.h"
#include "platform/ui/tool_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>

namespace {

// The hourglass while the database works; the normal cursor comes back on every path.
auto hourglass() {
    // The override cursor stacks, so the guard's restore pops exactly the one pushed here, however
    // the scope is left.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return qScopeGuard([] { QApplication::restoreOverrideCursor(); });
}

data::SearchCase caseRule(const QRadioButton* maiuscula, const QRadioButton* minuscula) {
    if (maiuscula->isChecked()) return data::SearchCase::Upper;
    if (minuscula->isChecked()) return data::SearchCase::Lower;
    // Identical is the fallback when neither other radio is checked; RadioMaiuscula starts
    // checked.
    return data::SearchCase::Identical;
}

}  // namespace

TF_PesquisaGlobalBase::TF_PesquisaGlobalBase(QWidget* owner, const QString& name) : ui::Form(owner) {
    setObjectName(name);
    SetCaption(QStringLiteral("Pesquisa "));
    resize(640, 420);

    ToolBar1 = new ui::ToolBar(QStringLiteral("ToolBar1"), this);
    ToolBar1->setGeometry(0, 0, width(), 28);
    B_OK = new ui::SpeedButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), ToolBar1);
    B_Cancela = new ui::SpeedButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), ToolBar1);
    B_Localiza = new ui::SpeedButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), ToolBar1);
    B_Tabela = new ui::SpeedButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), ToolBar1);
    for (ui::SpeedButton* b : {B_OK, B_Cancela, B_Localiza, B_Tabela}) {
        b->resize(ToolBar1->ButtonWidth, ToolBar1->ButtonHeight);
        ToolBar1->Add(b);
    }
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    // Localizar stays disabled until Word_SearchChange sees text in the word field.
    B_Localiza->setEnabled(false);
    ui::SetVisible(B_Tabela, false);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 28, width(), 56);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(4, 4, 170, 22);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setGeometry(178, 4, 100, 22);
    ComboBox2->addItems(data::searchOperators());
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    Word_Search->setGeometry(282, 4, 350, 22);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setGeometry(4, 30, 110, 20);
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioMinuscula->setGeometry(118, 30, 110, 20);
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    RadioIdentico->setGeometry(232, 30, 110, 20);

    // The grid reads the same query whose statement Open and the searches rewrite.
    DataSource1.SetDataSet(&query);
    DBGrid1 = new ui::DBGrid(QStringLiteral("DBGrid1"), this);
    DBGrid1->setGeometry(0, 84, width(), height() - 84);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(&DataSource1);

    PopupMenu1 = new ui::PopupMenu(QStringLiteral("PopupMenu1"), this);
    Pesquisar1 = PopupMenu1->AddItem(QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"), Qt::Key_F3);
    OK1 = PopupMenu1->AddItem(QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return);
    Cancela1 = PopupMenu1->AddItem(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), Qt::Key_Escape);
    PopupMenu = PopupMenu1;
    // The grid shares the form's menu, so its F3, Enter and Esc shortcuts also work with the grid
    // focused.
    ui::events(DBGrid1).PopupMenu = PopupMenu1;
    PopupMenu2 = new ui::PopupMenu(QStringLiteral("PopupMenu2"), this);
    Localizar1 = PopupMenu2->AddItem(QStringLiteral("Localizar1"), QStringLiteral("Localizar"), Qt::Key_Return);
    ui::events(Word_Search).PopupMenu = PopupMenu2;

    query.AfterOpen = [this](data::Query&) { QueryAfterOpen(); };

    OnShow = [this] { FormShow(); };
    B_OK->OnClick = [this] { B_OKClick(); };
    B_Cancela->OnClick = [this] { B_CancelaClick(); };
    B_Localiza->OnClick = [this] { B_LocalizaClick(); };
    OK1->OnClick = [this] { OK1Click(); };
    Cancela1->OnClick = [this] { Cancela1Click(); };
    Pesquisar1->OnClick = [this] { Pesquisar1Click(); };
    Localizar1->OnClick = [this] { Localizar1Click(); };
    ui::events(Word_Search).OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) {
        Word_SearchKeyDown(key, shift);
    };
    connect(Word_Search, &QLineEdit::textChanged, this, [this] { ui::Guard([this] { Word_SearchChange(); }); });
    DBGrid1->OnDblClick = [this] { DBGrid1DblClick(); };
    DBGrid1->OnTitleClick = [this](ui::GridColumn& column) { DBGrid1TitleClick(column.FieldName()); };
}

TF_PesquisaGlobalBase::~TF_PesquisaGlobalBase() = default;

core::Variant TF_PesquisaGlobalBase::Open(const QString& SQL, int ResultField, int DefaultField,
                                          int DefaultOperator, pgStyle Style, const QString& OrderField) {
    query.Close();
    // An OrderField adds its quoted ORDER BY after the two marker lines.
    query.SQL = {"SELECT * FROM (", SQL, ")", data::kClausulaWhere, data::kClausulaOrderBy};
    if (!OrderField.isEmpty()) query.SQL.Add("ORDER BY " + data::quoteName(OrderField.trimmed()));
    // The guard is set before the open, so the query is closed whether the open throws, the user
    // cancels, or the result has already been read.
    const auto fecha = qScopeGuard([this] { query.Close(); });
    query.Open();

    const bool palavra = Style == pgWordSearch;
    ui::SetVisible(B_Localiza, palavra);
    ui::SetVisible(Panel1, palavra);
    Pesquisar1->SetEnabled(palavra);
    if (palavra) {
        fillColumnList(DefaultField);
        // DefaultOperator counts from 1: a value of 1 selects the first entry of
        // data::searchOperators.
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    }
    // FormShow runs inside ShowModal and reads this Tag to choose where the focus starts.
    ui::SetTag(this, palavra ? 1 : 0);

    if (ShowModal() != ui::mrOk) return core::Variant::Null();
    // ResultField counts from 1: a value of 1 reads Fields(0) of the row under the cursor.
    return query.Fields(ResultField - 1).Value();
}

// The preselected column counts every field, a ROWID included; the ROWID is then
// taken out of the list.
void TF_PesquisaGlobalBase::fillColumnList(int DefaultField) {
    ComboBox1->clear();
    for (int i = 0; i < query.FieldCount(); ++i) ComboBox1->addItem(query.Fields(i).FieldName());
    // The index is set before any ROWID is removed. Example: with fields ROWID and NOME, a
    // DefaultField of 2 picks NOME. Only the last ROWID found, compared upper-case, is taken out.
    ComboBox1->setCurrentIndex(DefaultField - 1);
    for (int i = ComboBox1->count() - 1; i >= 0; --i) {
        if (ComboBox1->itemText(i).toUpper() == QLatin1String("ROWID")) {
            ComboBox1->removeItem(i);
            break;
        }
    }
}

QString TF_PesquisaGlobalBase::Predicado(const QString& operador, const QString& valor) {
    return data::predicado(operador, valor).text;
}

// The grid shows the result's own fields, each statement its own; a ROWID is
// there for the caller's ResultField only.
void TF_PesquisaGlobalBase::QueryAfterOpen() {
    // Columns are rebuilt only when the field count or any name differs. Reopening the same
    // statement after a search or a reorder keeps the existing columns.
    bool same = DBGrid1->ColumnCount() == query.FieldCount();
    for (int i = 0; same && i < query.FieldCount(); ++i)
        same = DBGrid1->Columns(i).FieldName() == query.Fields(i).FieldName();
    if (!same) {
        DBGrid1->ClearColumns();
        for (int i = 0; i < query.FieldCount(); ++i) {
            const QString nome = query.Fields(i).FieldName();
            DBGrid1->AddColumn(nome, nome);  // the title a user clicks to order by it
        }
    }
    // This runs on every open, whether or not the columns were rebuilt, so a ROWID column is
    // hidden either way.
    for (int i = 0; i < DBGrid1->ColumnCount(); ++i)
        DBGrid1->Columns(i).SetVisible(DBGrid1->Columns(i).FieldName().toUpper() != QLatin1String("ROWID"));
}

void TF_PesquisaGlobalBase::FormShow() {
    // Tag 1 means word search: the focus goes to the word, with its text selected so that typing
    // replaces it.
    if (ui::Tag(this) == 1) {
        SetFocus(Word_Search);
        Word_Search->selectAll();
    } else {
        SetFocus(DBGrid1);
    }
}

void TF_PesquisaGlobalBase::B_OKClick() { SetModalResult(ui::mrOk); }
void TF_PesquisaGlobalBase::B_CancelaClick() { SetModalResult(ui::mrCancel); }
// The double click and the menu items all go through the buttons' Click, so each action has a
// single path.
void TF_PesquisaGlobalBase::DBGrid1DblClick() { B_OK->Click(); }
void TF_PesquisaGlobalBase::OK1Click() { B_OK->Click(); }
void TF_PesquisaGlobalBase::Cancela1Click() { B_Cancela->Click(); }
void TF_PesquisaGlobalBase::Pesquisar1Click() { B_Localiza->Click(); }

// Several hits end the search with the silent abort, so the focus stays in the word.
void TF_PesquisaGlobalBase::Localizar1Click() {
    B_Localiza->Click();
    SetFocus(DBGrid1);
}

void TF_PesquisaGlobalBase::Word_SearchChange() { B_Localiza->setEnabled(!Word_Search->text().isEmpty()); }

void TF_PesquisaGlobalBase::Word_SearchKeyDown(int& Key, Qt::KeyboardModifiers) {
    // Enter in the word field runs the search, like the Localizar button.
    if (Key == ui::VK_RETURN) B_Localiza->Click();
}

data::WordSearch TF_PesquisaGlobalBase::PesquisaDigitada() const {
    const QString coluna = ComboBox1->currentText();
    // A column the query lacks gives the type Unknown instead of failing.
    const data::Field* campo = query.FindField(coluna);
    return {coluna, campo ? campo->DataType() : data::FieldType::Unknown, ComboBox2->currentText(),
            caseRule(RadioMaiuscula, RadioMinuscula), Word_Search->text()};
}

void TF_PesquisaGlobalBase::B_LocalizaClick() {
    {
        // The hourglass is restored when this block ends, before ConfereLinhas confirms or aborts.
        const auto cursor = hourglass();
        data::applyWordSearch(query, PesquisaDigitada());
        query.Open();
    }
    ConfereLinhas();
}

void TF_PesquisaGlobalBase::ConfereLinhas() {
    // With zero rows neither branch runs: the empty grid stays up and the dialog stays open.
    const int linhas = query.RecordCount();
    if (linhas == 1) {
        B_OK->Click();
    } else if (linhas > 1) {
        query.First();
        // Leaves the cursor on the first match before the abort ends the handler.
        throw core::Abort();
    }
}

void TF_PesquisaGlobalBase::DBGrid1TitleClick(const QString& fieldName) {
    const auto cursor = hourglass();
    // The query is closed before its statement is changed, then reopened so the rows come back in
    // the clicked column's order.
    query.Close();
    data::putOrderBy(query.SQL, fieldName);
    query.Open();
}
