#pragma once

#include "common/C_PesquisaGlobalBase.h"

// The single-choice search dialog of tracepoint, on the data module's connection.
// One instance, F_PesquisaGlobal7, from load to LibExit.
class TF_PesquisaGlobal7 : public TF_PesquisaGlobalBase {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal7(QWidget* owner);

    data::Query& cdsMain = query;  // the rows the grid shows
};

extern TF_PesquisaGlobal7* F_PesquisaGlobal7;
