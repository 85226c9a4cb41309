#include "tracedlots/entry/U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/core/format.h"
#include "platform/ui/db_grid.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QHeaderView>
#include <QLabel>

TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {
const char* const columns[][2] = {{"Empresa", "CODIGO_EMPRESA"}, {"Data", "DATA"},           {"Chave", "CHAVE"},
                                  {"Espécie", "ESPECIE"},        {"Documento", "DOCUMENTO"}, {"Descrição", "DESCRICAO"}};
}

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* owner)
    : TF_Single_Form5(owner) {
    setObjectName("F_ProcessarContabilizacaoInconsistencia");
    SetCaption("Inconsistências Contábeis");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(885, 560);
    Q_Inconsistencia.SetDatabaseName("Data_Base");
    Q_Inconsistencia.SQL = {"select i.*, substr(i.descricao_erro, 1, 250) descricao",
                            "from zelta_fis.inconsistencia_contabilizacao i", "order by i.data, i.especie"};
    cxGrid1 = new ui::DBGrid("cxGrid1", this);
    for (const auto& col : columns) cxGrid1->AddColumn(col[1], QString::fromUtf8(col[0]));
    cxGrid1->SetReadOnly(true);
    DS_Inconsistencia.SetDataSet(&Q_Inconsistencia);
    cxGrid1->SetDataSource(&DS_Inconsistencia);
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1->setGeometry(0, 37, 885, 500);
    Rodape = new QLabel(this);
    Rodape->setObjectName("Rodape");
    Rodape->setGeometry(4, 540, 300, 18);
    FormCreate();
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    sEmpresaContabil = NomeEmpresa(GetEmpresaAtual().toDouble());
    const QString hoje = core::dateToStr(DataServidor());
    sPeriodoContabil = hoje + " a " + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::Mostra() {
    Rodape->setText("Total: " + QString::number(Q_Inconsistencia.RecordCount()));
}
