/*
 * Turns dataset records into JSON text, guided by a mapping from dataset column names to API keys
 * and JSON types. RegistroParaJSON builds the object for the current record. DataSetParaJSON
 * returns that object, optionally with an invoice array added, and DataSetParaJSONArray collects
 * the object of every record.
 */
#include "tracepoint/traceservice/DataSetParaJSON.h"

#include "platform/core/exception.h"
#include "platform/data/query.h"

namespace {
// True for signed integer columns of 32 bits or fewer.
bool inteiroAte32Bits(const data::Field& f) {
    const data::FieldType t = f.DataType();
    return t == data::FieldType::SByte || t == data::FieldType::Int16 || t == data::FieldType::Int32;
}
}  // namespace

TJSONValue RegistroParaJSON(data::Query& ADataSet, const TMapeamento& AMapeamento) {
    TJSONValue objeto = TJSONValue::Object();
    for (const TDeDadosParaJSON& entrada : AMapeamento) {
        // A column missing from the dataset still goes through ValorJSONDaColunaAusente. A key is
        // added only when a value comes back.
        const data::Field* campo = ADataSet.FindField(entrada.NomeColunaDataSet);
        const std::optional<TJSONValue> valor =
            campo ? ValorJSONDaColuna(entrada.TipoDoCampoJSON, *campo, inteiroAte32Bits(*campo))
                  : ValorJSONDaColunaAusente(entrada.TipoDoCampoJSON);
        if (valor) objeto.put(entrada.NomeColunaAPI, *valor);
    }
    return objeto;
}

QString DataSetParaJSON(data::Query* ADataSet, const TMapeamento& AMapeamento, bool AComNotasFiscais,
                        const QString& ANotasFiscais) {
    if (!ADataSet) return {};
    TJSONValue objeto = RegistroParaJSON(*ADataSet, AMapeamento);
    if (AComNotasFiscais) {
        TJSONValue notas = ParseJSON(ANotasFiscais);
        // ParseJSON's result is checked to be an array; any other JSON value raises here.
        if (notas.kind() != TJSONValue::Kind::Array)
            throw core::Exception("JSON syntax error at position 1: an array was expected");
        objeto.put("notas_fiscais", notas);
    }
    return objeto.toString();
}

QString DataSetParaJSONArray(data::Query* ADataSet, const TMapeamento& AMapeamento) {
    if (!ADataSet) return {};
    TJSONValue lista = TJSONValue::Array();
    // Starts from the first record, so the position on entry does not matter.
    ADataSet->First();
    while (!ADataSet->Eof()) {
        lista.append(RegistroParaJSON(*ADataSet, AMapeamento));
        ADataSet->Next();
    }
    return lista.toString();
}
