/*
 * Sends one slaughter record's correlation to the traceability service. It loads the company's
 * ECOTRACE credentials by name with id 0 and builds the client on the same connection. It then
 * reopens the given statement on the lot and the record, sets the client's identifier from the
 * first row, and hands the client that statement.
 */
#include "tracepoint/traceservice/UCorrelacionamentoEcoTrace.h"

#include "platform/core/format.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "tracepoint/traceservice/UFMXAutenticacao.h"
#include "tracepoint/traceservice/UMetodosECOTRACE.h"

void EnviaCorrelacionamentoRegistroAbate(data::Connection& AConexao, data::Query& Q_Correlacionamento,
                                         const core::Variant& ACodigoEmpresa, const core::Variant& AIdLoteAbate,
                                         const core::Variant& AIdRegistroAbate) {
    const int empresa = ACodigoEmpresa.toInt();
    const TFMXAutenticacao autenticacao(&AConexao, empresa, "ECOTRACE", 0);
    // The client ignores host and port: every address comes from the
    // configuration rows. A URL without a numeric port (https://host/api) is
    // a sound configuration, so it must not block every confirmation.
    TFMXEcoTrace cliente(autenticacao.HOST, int(core::tryStrToInt(autenticacao.PORTA).value_or(0)));
    cliente.CodigoEmpresaAutenticacao = empresa;
    cliente.SetSQLConexao(&AConexao);

    // The statement is closed before its parameters are bound, so Open runs it again with these
    // values. The lot is bound under both parameter names the statement uses.
    Q_Correlacionamento.Close();
    Q_Correlacionamento.ParamByName("id_lote_abate_1").SetValue(AIdLoteAbate);
    Q_Correlacionamento.ParamByName("id_lote_abate_2").SetValue(AIdLoteAbate);
    Q_Correlacionamento.ParamByName("id_registro_abate").SetValue(AIdRegistroAbate);
    Q_Correlacionamento.Open();
    Q_Correlacionamento.First();

    // Taken from the first row: lot "A12" with sequence 45 gives "Lote A12 - Sequêncial 45".
    cliente.Identificador = QString::fromUtf8("Lote %1 - Sequêncial %2")
                                .arg(Q_Correlacionamento.FieldByName("nr_lote_abate").AsString())
                                .arg(Q_Correlacionamento.FieldByName("nr_sequencial").AsInteger());
    cliente.EnviaCorrelacionamentoAbateEcotraceMETODO(&Q_Correlacionamento);
}
