#pragma once

#include "tracepoint/traceservice/UDeDadosParaJSON.h"

#include <QString>

namespace data {
class Query;
}

// The current record of ADataSet as one JSON object, its keys in the order of
// AMapeamento; with AComNotasFiscais the array text ANotasFiscais is added last
// under "notas_fiscais" (a text that is not an array raises). Without a
// dataset the result is empty, the callers' sign that no JSON could be built.
// The dataset's position does not change.
QString DataSetParaJSON(data::Query* ADataSet, const TMapeamento& AMapeamento, bool AComNotasFiscais = false,
                        const QString& ANotasFiscais = {});

// Every record of ADataSet, from the first to the end, as an array of objects;
// "[]" for an empty dataset, empty without one. The dataset is left at its end.
QString DataSetParaJSONArray(data::Query* ADataSet, const TMapeamento& AMapeamento);

// The object of the current record, as both conversions build it.
TJSONValue RegistroParaJSON(data::Query& ADataSet, const TMapeamento& AMapeamento);
