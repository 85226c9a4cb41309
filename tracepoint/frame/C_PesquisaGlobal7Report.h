#pragma once

#include "common/C_PesquisaGlobalReportBase.h"

// The report-parameter search dialog of tracepoint, on the data module's
// connection. One instance, F_PesquisaGlobal7Report, from load to LibExit.
class TF_PesquisaGlobal7Report : public TF_PesquisaGlobalReportBase {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal7Report(QWidget* owner);

    data::Query& cdsMain = query;  // the rows the grid shows; the ticks live here only
    // The result column counted from 0 over the caller's columns, SEL not
    // counted; the caller's to set, kept from one use to the next.
    int ResultField = 0;

protected:
    int ColunaResultado() const override { return ResultField; }
    void SituacaoAlterada() override;
    bool ConfirmaLinhaUnica() const override { return !vAtualizandoCheck; }

private:
    bool vAtualizandoCheck = false;  // a status box runs the search: the rows are only shown
};

extern TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report;
