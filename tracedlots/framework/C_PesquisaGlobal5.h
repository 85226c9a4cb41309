#pragma once

#include "common/C_PesquisaGlobalBase.h"

// The single-choice search dialog the screens of tracedlots open, on "Data_Base".
// One instance, F_PesquisaGlobal5, from load to LibExit.
class TF_PesquisaGlobal5 : public TF_PesquisaGlobalBase {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal5(QWidget* owner);

    data::Query& Query = query;
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
