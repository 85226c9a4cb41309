#pragma once

// The modal editor of one permit (GTA) of the traced-lots list: it edits the
// list's own current row, through the list's data sources.

#include "tracedlots/framework/C_DetailGrid5.h"

class TF_LotesRastreadosD7;
namespace ui {
class DBDateEdit;
class DBEdit;
}  // namespace ui

class TF_LotesRastreadosD7Detalhe : public TF_DetailGrid5 {
    Q_OBJECT

public:
    explicit TF_LotesRastreadosD7Detalhe(TF_LotesRastreadosD7* lista);

    // The controls the list's before-post rules put the focus on.
    ui::DBEdit* DBEditOUTRO_DESCRICAO = nullptr;
    ui::DBEdit* DBEditVACINA_OUTRA_DESCRICAO = nullptr;
    ui::DBDateEdit* cxDBDataValidade = nullptr;

private:
    TF_LotesRastreadosD7* lista_;
};
