#pragma once

// The statements of the GTA detail screen.

#include "platform/core/variant.h"
#include "platform/data/string_list.h"

namespace data {
class Query;
class UpdateSql;
}  // namespace data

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

// The DIAs of permit :GTA with their breed, motive, corral result and
// slaughter record, the tick TRANSFERIR (always 0) and the count QTDE.
data::StringList SqlDia();
// The kinds of its computed columns; TRANSFERIR is a selection, never written.
void DeclaraCamposDia(data::Query& dia);
// Insert and modify of a DIA row (rows are deleted by SqlExcluiDiasMarcados only).
void PreparaUpdDia(data::UpdateSql& upd);
// The slaughter records of the lots holding items of :ID_RECEBIMENTO_GADO.
data::StringList SqlRastreabilidade();
// A row when DIA :id_dia was slaughtered.
data::StringList SqlVerificaDiaAbate();
// The description of breed :id_raca.
data::StringList SqlRaca();
// A row when DIA number :DIA exists in any permit, in either of its forms.
data::StringList SqlDiaExistente();
// The condition that `coluna` holds the DIA `numero` (an SQL expression, a
// parameter as a rule) in either form: a 15-character number and "0" followed
// by it are one animal, stored as read or typed by the reader and "&Grava",
// with the '0' by the breed path and the import. The column stays bare so an
// index on it serves.
QString SqlMesmoDIA(const QString& coluna, const QString& numero);
// Deletes the DIAs of permit :ID_GTA ticked under scratch key 1, in one block.
data::StringList SqlExcluiDiasMarcados();

// "Série" takes letters only; every other character, Backspace too, is dropped.
bool AceitaCaractereSerie(QChar c);

}  // namespace lotesrastreados
