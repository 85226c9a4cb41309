/*
 * Looks up the service address registered for each named resource of one integration API. The
 * constructor prepares a single statement; each public method passes its resource name to
 * BuscaRecurso, which binds the API's name and id and the resource name, runs the statement, and
 * records the resource's id in ULTIMOIDINTEGRACAO. Every lookup closes the statement again.
 */
#include "tracepoint/traceservice/UFMXRecursosAPI.h"

#include "platform/core/exception.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"

// The first half of the union matches by name in any case, and only when the id is 0; the second
// half matches by id.
TFMXRecursosAPI::TFMXRecursosAPI(data::Connection* ASQLConnection, const QString& ANomeAPI, int AIDAPI)
    : NOMEAPI(ANomeAPI), SQLConnection(ASQLConnection), FQuery(std::make_unique<data::Query>(*ASQLConnection)),
      FNomeAPI(ANomeAPI), FIDAPI(AIDAPI) {
    // the API's name and id are bound like the resource's name, never pasted in
    FQuery->SQL = {"SELECT R.ID_INTEGRACAO_RECURSO, A.ID_INTEGRACAO_API, R.NOME_RECURSO, R.STORED_PROCEDURE ",
                   "  FROM ZELTA_MAT.INTEGRACAO_RECURSO R ",
                   "  JOIN ZELTA_MAT.INTEGRACAO_API A ON R.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API ",
                   " WHERE Upper(A.NOME) = Upper(:NOME_API) ",
                   "   AND R.NOME_RECURSO = :NOME_RECURSO ",
                   "   AND 0 = :ID_API ",
                   " UNION ALL ",
                   "SELECT R.ID_INTEGRACAO_RECURSO, A.ID_INTEGRACAO_API, R.NOME_RECURSO, R.STORED_PROCEDURE ",
                   "  FROM ZELTA_MAT.INTEGRACAO_RECURSO R ",
                   "  JOIN ZELTA_MAT.INTEGRACAO_API A ON R.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API ",
                   " WHERE A.ID_INTEGRACAO_API = :ID_API ",
                   "   AND R.NOME_RECURSO = :NOME_RECURSO "};
}

TFMXRecursosAPI::~TFMXRecursosAPI() = default;

// The statement is closed before binding and after reading, and also when anything raises, so the
// next lookup starts fresh. The address is trimmed, so an address made only of blanks raises just
// as a missing row does.
QString TFMXRecursosAPI::BuscaRecurso(const QString& ANomeRecurso) {
    QString endereco;
    FQuery->Close();
    try {
        FQuery->ParamByName("NOME_API").SetAsString(FNomeAPI);
        FQuery->ParamByName("ID_API").SetAsInteger(FIDAPI);
        FQuery->ParamByName("NOME_RECURSO").SetAsString(ANomeRecurso);
        FQuery->Open();
        // Set from the row found, even when its address turns out blank and the call raises; 0
        // when no row exists.
        ULTIMOIDINTEGRACAO = FQuery->IsEmpty() ? 0 : int(FQuery->FieldByName("ID_INTEGRACAO_RECURSO").AsInteger());
        if (!FQuery->IsEmpty()) endereco = FQuery->FieldByName("STORED_PROCEDURE").AsString().trimmed();
    } catch (...) {
        FQuery->Close();
        throw;
    }
    FQuery->Close();
    if (endereco.isEmpty())
        throw core::Exception(QString::fromUtf8("%1 , Recurso não encontrado/não cadastrado").arg(ANomeRecurso));
    return endereco;
}

QString TFMXRecursosAPI::EnviaCorrelacionamentoAbate() { return BuscaRecurso("EnviaCorrelacionamentoAbate"); }
QString TFMXRecursosAPI::EscalaAbate() { return BuscaRecurso("EscalaAbate"); }
QString TFMXRecursosAPI::EnviaClassificacaoAbate() { return BuscaRecurso("EnviaClassificacaoAbate"); }
QString TFMXRecursosAPI::SolicitaCodigoBarras() { return BuscaRecurso("SolicitaCodigoBarras"); }
QString TFMXRecursosAPI::AtualizaPesoResgate() { return BuscaRecurso("AtualizaPesoResgate"); }
QString TFMXRecursosAPI::AtualizaPeso() { return BuscaRecurso("AtualizaPeso"); }
QString TFMXRecursosAPI::CancelaPeso() { return BuscaRecurso("CancelaPeso"); }
QString TFMXRecursosAPI::CancelaPesoMorto() { return BuscaRecurso("CancelaPesoMorto"); }
// This method looks up the resource registered as "ConsultaSequencial".
QString TFMXRecursosAPI::ConsultaSequencialIA() { return BuscaRecurso("ConsultaSequencial"); }
