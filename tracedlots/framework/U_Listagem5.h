#pragma once

#include "platform/report/columns.h"
#include "tracedlots/framework/U_Relatorio_Default5.h"

// A listing of a screen grid: a header per column and one line per row of the
// grid's query, turned to landscape when the columns need it.
class TF_Listagem5 : public TF_Relatorio_Default5 {
public:
    TF_Listagem5();

    report::Band* ColumnHeaderBand1;
    report::Band* DetailBand1;

    // Builds the listing from the grid's columns; without a query it stays empty.
    void CriaRelatorio(const report::GridColumns& Grid);

    // How far the footer's date and page move when the page turns.
    static constexpr double deslocamentoRodape = 328;
};
