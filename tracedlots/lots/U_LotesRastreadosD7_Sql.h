#pragma once

// The statements of the traced-lots list, as its screen and its tests use them.

#include "platform/data/string_list.h"

namespace data {
class Query;
class UpdateSql;
}

namespace lotesrastreados {

// The companies the user may see, as "code - legal name", sorted by that text.
data::StringList SqlEmpresa();
// PERMITE_ALTERAR_DIA and CADASTRAR_GTA_LOTE_ABATE of :CODIGO_EMPRESA.
data::StringList SqlParametros();
// One row per receipt and permit of :EMPRESA, with the blocks P_DATA_ABATE
// (:DATA) and P_NUMERO_DIA (:NUMERO_DIA), both switched on as written.
data::StringList SqlMainTable();
// The kinds of the list's computed columns, as the form's persistent fields state them.
void DeclaraCamposMainTable(data::Query& mainTable);
// The insert, modify and delete of a permit row; none names FLAG or a derived column.
void PreparaUpdMainTable(data::UpdateSql& upd);
// Lots of :data_abate of the company's lines whose scale was closed.
data::StringList SqlEscalaAbateFechada();
// The receipt date of the order's receipts (the first one the server gives).
data::StringList SqlDataRecebimento();
// The DIAs of the permits ticked under scratch key 0.
data::StringList SqlRelatorio();

}  // namespace lotesrastreados
