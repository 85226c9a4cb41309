/*
 * Formats dates in the service's two text forms, and gives the value a mapped key takes when its
 * column is missing.
 */
#include "tracepoint/traceservice/UDeDadosParaJSON.h"

#include "platform/core/format.h"

QString DataJSON(core::TDateTime value) { return core::formatDateTime("yyyy-mm-dd", value); }

QString DataHoraJSON(core::TDateTime value) {
    return core::formatDateTime("yyyy-mm-dd\"T\"hh:nn:ss.zzz", value);
}

// Text keys get "", numeric and integer keys get 0, boolean keys false, and date keys null;
// tpMoney yields nothing.
std::optional<TJSONValue> ValorJSONDaColunaAusente(TJSONTipoCampo tipo) {
    switch (tipo) {
    case TJSONTipoCampo::tpString:
        return TJSONValue(QString());
    case TJSONTipoCampo::tpNumeric:
    case TJSONTipoCampo::tpInteger:
        return TJSONValue(0);
    case TJSONTipoCampo::tpBoolean:
        return TJSONValue(false);
    case TJSONTipoCampo::tpDate:
    case TJSONTipoCampo::tpDateTime:
        return TJSONValue();
    case TJSONTipoCampo::tpMoney:
        break;
    }
    return std::nullopt;
}
