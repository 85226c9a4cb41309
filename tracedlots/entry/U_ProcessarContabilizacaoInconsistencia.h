#pragma once

#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "tracedlots/framework/C_Form5.h"

class QLabel;
namespace ui {
class DBGrid;
}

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

    void FormCreate();
    // The row count of the open query under the grid.
    void Mostra();
};

extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;
