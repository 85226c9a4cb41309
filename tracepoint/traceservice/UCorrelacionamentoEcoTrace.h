#pragma once

#include "platform/core/variant.h"

namespace data {
class Connection;
class Query;
}  // namespace data

// The control point's side of the slaughter correlation, for the record just
// inserted inside the confirmation's open transaction: the credentials and the
// client on AConexao, Q_Correlacionamento (the screen's statement) opened on
// the lot and the record, the identifier "Lote <lot> - Sequêncial <sequence>",
// and the client's correlation. Raises only when the client gave up after its
// attempts (or the set-up failed); what the client merely logs lets the
// confirmation go on.
void EnviaCorrelacionamentoRegistroAbate(data::Connection& AConexao, data::Query& Q_Correlacionamento,
                                         const core::Variant& ACodigoEmpresa, const core::Variant& AIdLoteAbate,
                                         const core::Variant& AIdRegistroAbate);
