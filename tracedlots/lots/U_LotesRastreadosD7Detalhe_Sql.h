#pragma once

// The statements of the GTA detail screen.

#include "platform/core/variant.h"
#include "platform/data/string_list.h"

namespace lotesrastreados {

// Slaughter lots offered in "Seq. Lote": those of :DATA_ABATE holding items of
// :ID_RECEBIMENTO_GADO, and the one tied to :ID_GTA; QTDE_LOTES counts the former.
data::StringList SqlLoteAbate();
// States for the search dialog: "Sigla", "Descricao".
QString SqlPesquisaEstado();
// The purchase order's producer invoices for the search dialog. The order id
// ends the text, so it is written from its whole number (raises for any other value).
QString SqlPesquisaNotaFiscal(const core::Variant& idOrdemCompraGado);
// The origin of invoice :NOTA of order :ORDEM.
data::StringList SqlNotaFiscal();

// "Série" takes letters only; every other character, Backspace too, is dropped.
bool AceitaCaractereSerie(QChar c);

}  // namespace lotesrastreados
