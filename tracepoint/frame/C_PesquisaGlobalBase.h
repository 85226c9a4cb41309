#pragma once

// The single-choice search dialog that both libraries have: a caller's SELECT
// wrapped between marker lines, its rows in a grid, a word searched in a chosen
// column, and one column of the row picked returned. One source, compiled into
// both libraries; each gives it its own name and database.

#include "platform/core/variant.h"
#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/data/word_search.h"
#include "platform/ui/form.h"

class QComboBox;
class QFrame;
class QLineEdit;
class QRadioButton;

namespace ui {
class DBGrid;
class MenuItem;
class PopupMenu;
class SpeedButton;
class ToolBar;
}  // namespace ui

enum pgStyle { pgSingle, pgWordSearch };

class TF_PesquisaGlobalBase : public ui::Form {
    Q_OBJECT

public:
    // `name` is the component name; the query is bound by the derived dialog.
    TF_PesquisaGlobalBase(QWidget* owner, const QString& name);
    ~TF_PesquisaGlobalBase() override;

    ui::ToolBar* ToolBar1;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* B_Tabela;
    QFrame* Panel1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    ui::DBGrid* DBGrid1;
    ui::PopupMenu* PopupMenu1;
    ui::MenuItem* Pesquisar1;
    ui::MenuItem* OK1;
    ui::MenuItem* Cancela1;
    ui::PopupMenu* PopupMenu2;
    ui::MenuItem* Localizar1;

    data::Query query;
    data::DataSource DataSource1;

    // The value of field ResultField (from 1) of the row chosen; Null on cancel.
    core::Variant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                       const QString& OrderField = {});
    QString Predicado(const QString& operador, const QString& valor);

    void FormShow();
    void B_OKClick();
    void B_CancelaClick();
    void DBGrid1DblClick();
    void OK1Click();
    void Cancela1Click();
    void Pesquisar1Click();
    void Localizar1Click();
    void Word_SearchChange();
    void Word_SearchKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void B_LocalizaClick();
    void DBGrid1TitleClick(const QString& fieldName);
    // The after-open event of the query: ROWID columns are not shown.
    void QueryAfterOpen();

protected:
    // The search the user set up: the chosen column, operator, case rule and word.
    data::WordSearch PesquisaDigitada() const;
    // After a search: one row confirms the dialog; several stay on the first and
    // end the handler with the silent abort.
    void ConfereLinhas();

private:
    void fillColumnList(int DefaultField);
};
