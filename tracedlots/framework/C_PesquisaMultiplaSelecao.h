#pragma once

#include "platform/data/update_sql.h"
#include "common/C_PesquisaGlobalBase.h"

#include <QStringList>
#include <optional>

// The multiple-choice search dialog on "Data_Base": the caller's SELECT with a
// tick column SEL in front, the word search of the single-choice dialog, and the
// values of one column of the ticked rows returned.
//
// A caller creates one for each use, without owner, calls Open once and frees it:
//
//     const auto pesquisa = std::make_unique<TF_PesquisaMultiplaSelecao>(nullptr);
//     const std::optional<QStringList> motivos = pesquisa->Open(sql, 1, 2, 3, {});
//     if (!motivos) return;  // the user cancelled
//
// Ticks live in the rows read only, never in the database, and are gone at
// every search: a search that leaves exactly one row confirms it at once.
class TF_PesquisaMultiplaSelecao : public TF_PesquisaPalavraBase {
    Q_OBJECT

public:
    explicit TF_PesquisaMultiplaSelecao(QWidget* owner);

    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* b_SelecionarTodos;
    ui::SpeedButton* b_DesmarcarTodos;
    ui::SpeedButton* b_InverterSelecao;
    ui::DBGrid*& cxGrid1 = DBGrid1;  // the tick column first, then the caller's
    data::Query& QueryConsulta = query;
    data::UpdateSql UpdateSQL1;  // holds no statement: ticks are never written

    // The grid shows the tick and at most this many of the caller's columns.
    static constexpr int kMaxColunas = 9;

    // Runs the caller's SELECT (at most kMaxColunas columns, else it raises
    // before anything shows) and lets the user tick rows. Fields count with SEL
    // as 0, so 1 is the caller's first column:
    // - ResultField: the column whose values are returned;
    // - DefaultField: the column the word search starts on;
    // - DefaultOperator: from 1 in "Iniciado", "Finalizado", "Contendo", "=",
    //   "<", "<=", ">", ">=", "<>";
    // - OrderField: the column that orders the rows at first, or empty.
    // On OK: the values as text of the ticked rows in the grid's order, an empty
    // value as "", or the only row's value when just one row is there, ticked or
    // not; an empty list when several rows are there and none is ticked. On
    // cancel (button, Esc, the window's close box): no list. Database errors
    // reach the caller.
    std::optional<QStringList> Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                    const QString& OrderField);

    void B_LocalizaClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

private:
    void bindColumns();
};
