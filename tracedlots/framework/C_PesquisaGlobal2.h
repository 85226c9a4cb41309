#pragma once

#include "common/C_PesquisaGlobalBase.h"

// An earlier single-choice search dialog on "Data_Base": "Contendo" first in the
// comparisons, the ROWID shown and offered, a search that never confirms by
// itself, Enter in the grid to confirm. One instance, F_PesquisaGlobal2, from
// load to LibExit.
class TF_PesquisaGlobal2 : public TF_PesquisaPalavraBase {
    Q_OBJECT

public:
    explicit TF_PesquisaGlobal2(QWidget* owner);

    ui::SpeedButton* B_Pesquisa;  // in the word's panel, always enabled
    ui::SpeedButton* B_Tabela;
    data::Query& Query = query;

    // The value of field ResultField (from 1) of the row chosen; Null on cancel.
    // DefaultField and DefaultOperator count from 1, a ROWID field included.
    core::Variant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    void FormShow() override;
    void B_PesquisaClick();
    void DBGrid1KeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void DBGrid1TitleClick(const QString& fieldName);
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
