#pragma once

// The search dialogs both libraries have: a caller's SELECT, its rows in a grid,
// a word searched in them, and what the user picked returned. One source,
// compiled into both libraries; each dialog gives it its own name and database.
//
//   TF_PesquisaBase           caption, tool strip with OK and Cancel, the word's
//                             panel, the grid, the key menus, the query
//   TF_PesquisaPalavraBase    the column, comparison and case options and the
//                             word search between the statement's marker lines
//   TF_PesquisaGlobalBase     the single-choice dialog the screens open

#include "platform/core/variant.h"
#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/ui/form.h"

class QComboBox;
class QFrame;
class QLineEdit;
class QRadioButton;
class QVBoxLayout;

namespace data {
struct WordSearch;
}  // namespace data

namespace ui {
class DBGrid;
class MenuItem;
class PopupMenu;
class SpeedButton;
class ToolBar;
}  // namespace ui

enum pgStyle { pgSingle, pgWordSearch };

class TF_PesquisaBase : public ui::Form {
    Q_OBJECT

public:
    ~TF_PesquisaBase() override;

    ui::ToolBar* ToolBar1;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    QFrame* Panel1;
    QLineEdit* Word_Search;
    ui::DBGrid* DBGrid1;
    ui::PopupMenu* PopupMenu1;  // the form's and the grid's
    ui::MenuItem* Pesquisar1;   // F3
    ui::MenuItem* OK1;          // Enter
    ui::MenuItem* Cancela1;     // Esc
    ui::PopupMenu* PopupMenu2;  // Enter in the word's panel; its entry is the dialog's

    data::Query query;
    data::DataSource DataSource1;

    void B_OKClick();
    void B_CancelaClick();
    void DBGrid1DblClick();
    void OK1Click();
    void Cancela1Click();
    void Pesquisar1Click();
    virtual void FormShow() = 0;

protected:
    // `name` is the component name, `gridName` the grid's, `pesquisar1` the
    // caption of the F3 entry. The derived dialog binds the query to its database,
    // fills the panel and sets searchButton_.
    TF_PesquisaBase(QWidget* owner, const QString& name, const QString& gridName, const QString& pesquisar1);

    ui::SpeedButton* addToolButton(const QString& name, const QString& caption);
    // The grid's columns are the result's fields, titled by their names and as
    // wide as the rows read; each statement its own.
    void columnsFollowFields();

    ui::SpeedButton* searchButton_ = nullptr;  // the one F3 clicks
};

class TF_PesquisaPalavraBase : public TF_PesquisaBase {
    Q_OBJECT

public:
    QComboBox* ComboBox1;  // the column
    QComboBox* ComboBox2;  // the comparison
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    ui::MenuItem* Localizar1;  // Enter in the word

    QString Predicado(const QString& operador, const QString& valor);

    // With Tag 1 (word search) the word, its text selected; else the grid.
    void FormShow() override;
    // The search, then the grid; a search that ends silently keeps the word focused.
    void Localizar1Click();
    void Word_SearchKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    // The search button is enabled exactly while there is a word.
    void Word_SearchChange();

protected:
    // `operators`: the comparisons in the order of ComboBox2; `localizar1` the
    // caption of the Enter entry.
    TF_PesquisaPalavraBase(QWidget* owner, const QString& name, const QString& gridName, const QString& pesquisar1,
                           const QStringList& operators, const QString& localizar1);

    // The tool-bar button "&Localizar", disabled until a word is typed.
    ui::SpeedButton* addLocalizaButton();
    // ComboBox1 gets the field names in field order, item `selected` (from 0, over
    // every field) is chosen, then the last item named `dropped` (in upper case),
    // when one is given, leaves the list; the chosen column stays chosen.
    void fillColumnList(int selected, const QString& dropped);
    // The search the panel holds: the chosen column with its kind, comparison, case and word.
    data::WordSearch palavraDigitada() const;
    // The word into the statement between its markers and the query reopened.
    void searchWord();
    // One row is the user's choice; several end the search silently on the first.
    void confirmSingleHit();
};

class TF_PesquisaGlobalBase : public TF_PesquisaPalavraBase {
    Q_OBJECT

public:
    // `name` is the component name; the query is bound by the derived dialog.
    TF_PesquisaGlobalBase(QWidget* owner, const QString& name);
    ~TF_PesquisaGlobalBase() override;

    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* B_Tabela;

    // The value of field ResultField (from 1) of the row chosen; Null on cancel.
    core::Variant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                       const QString& OrderField = {});

    void B_LocalizaClick();
    void DBGrid1TitleClick(const QString& fieldName);
    // The after-open event of the query: ROWID columns are not shown.
    void QueryAfterOpen();
};

// The title click of the dialogs that keep their order after the ORDER BY
// marker: the rows ordered by the clicked column, the search kept.
void OrdenaPeloMarcador(data::Query& query, const QString& fieldName);
