#pragma once

#include "platform/data/update_sql.h"
#include "common/C_PesquisaGlobalReportBase.h"

// The report-parameter search dialog of tracedlots, on "Data_Base". One
// instance, F_PesquisaGlobal5Report, from load to LibExit.
class TF_PesquisaGlobal5Report : public TF_PesquisaGlobalReportBase {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5Report(QWidget* owner);

    data::Query& Query = query;
    data::UpdateSql UPD_Query;  // no statements: the ticks stay in the cache, never written

protected:
    // The record's ResultField, counted from 1.
    int ColunaResultado() const override { return parametrosPesquisa.ResultField.toInt() - 1; }
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
