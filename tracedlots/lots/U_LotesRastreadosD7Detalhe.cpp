#include "tracedlots/lots/U_LotesRastreadosD7Detalhe.h"

#include "platform/ui/db_edits.h"
#include "tracedlots/lots/U_LotesRastreadosD7.h"

TF_LotesRastreadosD7Detalhe::TF_LotesRastreadosD7Detalhe(TF_LotesRastreadosD7* lista)
    : TF_DetailGrid5(lista), lista_(lista) {
    setObjectName("F_LotesRastreadosD7Detalhe");
    SetCaption("Lotes Rastreados Detalhes");
    DBEditOUTRO_DESCRICAO = new ui::DBEdit("DBEditOUTRO_DESCRICAO", this);
    DBEditVACINA_OUTRA_DESCRICAO = new ui::DBEdit("DBEditVACINA_OUTRA_DESCRICAO", this);
    cxDBDataValidade = new ui::DBDateEdit("cxDBDataValidade", this);
}
