#pragma once

#include "common/C_PesquisaGlobalBase.h"

#include <vector>

class QLabel;
class QRadioButton;

namespace ui {
class GridColumn;
}

// The earliest single-choice search dialog on "Data_Base". The caller writes the
// whole statement into Query and sets ResultField and WordSearch; with WordSearch
// the statement's condition uses the parameter :WordSearch, which the dialog
// binds to the typed word (upper case, trimmed, with "%" by the search mode). A
// title click rewrites the statement itself (OrdenaPorTitulo), and the statement
// with its order stays from one use to the next. One instance, F_PesquisaGlobal,
// from load to LibExit.
class TF_PesquisaGlobal : public TF_PesquisaBase {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal(QWidget* owner);

    QLabel* Label1;
    QRadioButton* RadioConteudo;
    QRadioButton* RadioIniciado;
    QRadioButton* RadioFinalizado;
    ui::SpeedButton* B_Pesquisa;
    ui::SpeedButton* B_Tabela;
    ui::MenuItem* Pesquisar2;  // Enter in the word's panel

    data::Query& Query = query;
    int ResultField = 1;      // from 1
    bool WordSearch = false;  // show the word line and bind :WordSearch

    // The value of field ResultField of the row chosen; Null on cancel. A
    // statement the database rejects reaches the caller before anything shows.
    core::Variant Open();
    // Field `index` (from 1) of the last row confirmed with OK; Null before any.
    core::Variant GetResults(int index) const;

    void FormShow() override;
    void Pesquisar2Click();
    void B_PesquisaClick();
    void DBGrid1TitleClick(ui::GridColumn& column);

private:
    void bindWord();

    std::vector<core::Variant> Results;
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;

// The statement text after a click on the title of `fieldName`: the caller's
// head, its condition, and " order by "<field>"" with " ASC /* ORDER ASC */",
// or DESC when the text already orders ascending by that field; a text whose
// order is exactly that field, unqualified, loses it. "where" and "order by"
// are found as the first of each in the text, whatever holds them.
QString TextoOrdenadoPorTitulo(const QString& text, const QString& fieldName);

// Reorders the grid's query by the clicked column, its parameters kept. A
// statement that no longer opens gets "Erro no filtro!" and its previous text.
void OrdenaPorTitulo(ui::DBGrid& grid, const ui::GridColumn& column);
