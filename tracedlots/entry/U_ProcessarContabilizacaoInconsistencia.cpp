#include "tracedlots/entry/U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/core/format.h"
#include "platform/data/field.h"
#include "platform/ui/db_grid.h"
#include "tracedlots/routines/U_Rotinas5.h"

#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>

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
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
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
    auto* model = new QStandardItemModel(0, 6, cxGrid1);
    for (int c = 0; c < 6; ++c) model->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(columns[c][0]));
    for (Q_Inconsistencia.First(); !Q_Inconsistencia.Eof(); Q_Inconsistencia.Next()) {
        QList<QStandardItem*> row;
        for (const auto& col : columns) row << new QStandardItem(Q_Inconsistencia.FieldByName(col[1]).AsString());
        model->appendRow(row);
    }
    cxGrid1->setModel(model);
    Rodape->setText("Total: " + QString::number(model->rowCount()));
}
