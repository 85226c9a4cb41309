#pragma once

#include "tracepoint/traceservice/UDeDadosParaJSON.h"

// The service's mapping lists, one per kind of request, built when the
// library loads and never changed afterwards. A column name of a single blank
// names no column, so its key always gets the value of a missing column.
extern const TMapeamento MapEscalaAbate;          // slaughter scale
extern const TMapeamento MapNotaFiscal;           // producer invoices of a scale
extern const TMapeamento MapClassificacaoAbate;   // carcass classification
extern const TMapeamento MapAtualizaPesoResgate;  // weight update (AtualizaPesoResgate)
extern const TMapeamento MapAtualizaPeso;         // weight update
extern const TMapeamento MapCancelaPeso;          // weight cancellation
extern const TMapeamento MapCorrelacionamento;    // slaughter correlation
extern const TMapeamento MapCodigoBarras;         // carcass barcode request
