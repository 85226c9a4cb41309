#pragma once

// The modal editor of one permit (GTA) of the traced-lots list: it edits the
// list's own current row, through the list's data sources.

#include "platform/data/data_source.h"
#include "platform/data/query.h"
#include "platform/data/update_sql.h"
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

    // The permit's DIAs; the DIA entry screen edits them through ds_Dia.
    data::Query Q_Dia;
    data::UpdateSql upd_Dia;
    data::DataSource ds_Dia{&Q_Dia};

private:
    TF_LotesRastreadosD7* lista_;
};
