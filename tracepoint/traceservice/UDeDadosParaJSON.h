#pragma once

#include "platform/core/variant.h"
#include "tracepoint/traceservice/JSONTexto.h"

#include <QString>

#include <optional>
#include <vector>

// How a mapped column's value becomes a JSON value.
enum class TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

// One mapping entry: a dataset column, the service's key for it, and its kind.
class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(const QString& ANomeColunaDataSet, const QString& ANomeColunaAPI,
                     TJSONTipoCampo ATipoDoCampoJSon)
        : NomeColunaDataSet(ANomeColunaDataSet), NomeColunaAPI(ANomeColunaAPI), TipoDoCampoJSON(ATipoDoCampoJSon) {}

    QString NomeColunaDataSet;
    QString NomeColunaAPI;
    TJSONTipoCampo TipoDoCampoJSON;
};

// A mapping list: the entries in the order of the keys in the JSON text.
using TMapeamento = std::vector<TDeDadosParaJSON>;

// Dates as the service reads them: "yyyy-mm-dd" and "yyyy-mm-ddThh:nn:ss.zzz".
QString DataJSON(core::TDateTime value);
QString DataHoraJSON(core::TDateTime value);

// The JSON value of a present column; nothing for tpMoney. A column reads
// like a dataset field: AsString, AsInteger, AsFloat, AsBoolean and AsDateTime
// (Null reads as "", 0, false, the zero date); the caller says whether it is an 8-, 16- or
// 32-bit integer field (a 64-bit or BCD one is not).
template <class Coluna>
std::optional<TJSONValue> ValorJSONDaColuna(TJSONTipoCampo tipo, const Coluna& coluna, bool inteiroAte32Bits) {
    switch (tipo) {
    case TJSONTipoCampo::tpString:
        return TJSONValue(coluna.AsString());
    case TJSONTipoCampo::tpNumeric:
        // the service gets small integers as numbers, everything else as a two-decimal text
        if (inteiroAte32Bits) return TJSONValue(std::int64_t{coluna.AsInteger()});
        return TJSONValue(coluna.AsFloat());
    case TJSONTipoCampo::tpInteger:
        return TJSONValue(std::int64_t{coluna.AsInteger()});
    case TJSONTipoCampo::tpBoolean:
        return TJSONValue(coluna.AsBoolean());
    case TJSONTipoCampo::tpDate:
        if (coluna.AsString().trimmed().isEmpty()) return TJSONValue();
        return TJSONValue(DataJSON(coluna.AsDateTime()));
    case TJSONTipoCampo::tpDateTime:
        if (coluna.AsString().trimmed().isEmpty()) return TJSONValue();
        return TJSONValue(DataHoraJSON(coluna.AsDateTime()));
    case TJSONTipoCampo::tpMoney:
        break;
    }
    return std::nullopt;
}

// The JSON value of a column the dataset lacks; nothing for tpMoney.
std::optional<TJSONValue> ValorJSONDaColunaAusente(TJSONTipoCampo tipo);
