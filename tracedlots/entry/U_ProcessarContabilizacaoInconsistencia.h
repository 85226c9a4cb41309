#pragma once

#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "tracedlots/framework/C_Form5.h"

class QLabel;
namespace ui {
class DBGrid;
class SpeedButton;
}  // namespace ui

// The accounting's inconsistencies of the session, listed while one
// "CTB_ONLINE" failure is handled.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT

public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* owner = nullptr);

    QString sEmpresaContabil;
    QString sPeriodoContabil;
    data::Query Q_Inconsistencia;
    data::DataSource DS_Inconsistencia;
    ui::DBGrid* cxGrid1;
    QLabel* Rodape;  // the row count under "Empresa"
    ui::SpeedButton* B_Imprime;

    report::Report Relatorio;
    report::Item* pplbEmpresa;
    report::Item* pplbPeriodo;

    void FormCreate();
    // The row count of the open query under the grid.
    void Mostra();
    // Prints the list on the default printer, without a preview.
    void B_ImprimeClick();
    void RelatorioBeforePrint();

private:
    void MontaRelatorio();
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;
