#pragma once

// The traced-lots list: for one company and slaughter date, or one DIA number,
// the cattle receipts with their permits (GTA).

#include "tracedlots/framework/C_Form5.h"

#include <cstdint>

class TF_LotesRastreadosD7 : public TF_Single_Form5 {
    Q_OBJECT

public:
    explicit TF_LotesRastreadosD7(QWidget* owner = nullptr);
};

// The screen of the last export call.
extern TF_LotesRastreadosD7* F_LotesRastreadosD7;

// Ex_F_LotesRastreadosD7: a new list, held in F_LotesRastreadosD7, shown as the
// low byte of `modal` says.
void MostraLotesRastreados(std::uintptr_t modal);
