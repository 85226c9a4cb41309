#pragma once

#include <QString>

#include <memory>

namespace data {
class Connection;
class Query;
}  // namespace data

// The registry of one integration API's resources: for a resource name, the
// service address kept for it, and the resource's id for the integration log.
class TFMXRecursosAPI {
public:
    // AIDAPI 0 finds the API by its name in any case; any other id finds that row.
    TFMXRecursosAPI(data::Connection* ASQLConnection, const QString& ANomeAPI, int AIDAPI);
    ~TFMXRecursosAPI();
    TFMXRecursosAPI(const TFMXRecursosAPI&) = delete;
    TFMXRecursosAPI& operator=(const TFMXRecursosAPI&) = delete;

    QString NOMEAPI;
    int ULTIMOIDINTEGRACAO = 0;  // of the last resource looked up
    data::Connection* SQLConnection = nullptr;
    bool IsDBX() const { return true; }

    // Each looks its resource up and returns its address; a resource that is
    // not registered, or has a blank address, raises.
    QString EnviaCorrelacionamentoAbate();
    QString EscalaAbate();
    QString EnviaClassificacaoAbate();
    QString SolicitaCodigoBarras();
    QString AtualizaPesoResgate();
    QString AtualizaPeso();
    QString CancelaPeso();
    QString CancelaPesoMorto();
    QString ConsultaSequencialIA();

private:
    QString BuscaRecurso(const QString& ANomeRecurso);

    std::unique_ptr<data::Query> FQuery;
    QString FNomeAPI;  // as given to the constructor: the lookup binds these
    int FIDAPI = 0;
};
