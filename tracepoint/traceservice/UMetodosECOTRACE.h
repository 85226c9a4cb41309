#pragma once

#include "platform/net/http_client.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace data {
class Connection;
class Query;
}  // namespace data
class TFMXRecursosAPI;

// The kind of the operation in progress; the request paths and the log read it.
enum class TIntegracao {
    tiCorrelacionamento,
    tiClassificacaoAbate,
    tiCodigoDeBarra,
    tiPesoResgate,
    tiEscalaAbate,
    tiCancelaPeso,
    tiCancelaPesoMorto,
    tiAtualizaPeso,
    tiConsultaSequencialIA
};

// How the token travels: its own header, or "Authorization: Bearer".
enum class TTipoToken { ttXAccessToken, ttBearer };

// The client of the outside traceability service. Each operation turns the
// caller's record into JSON, asks for a token with the company's credentials,
// sends, tries up to three times and writes every outcome to the host's
// integration log on SQLConexao, inside whatever transaction is open there.
// It blocks its caller for the whole exchange and keeps nothing between uses.
// The API password and the tokens never reach the log, a message or an error
// text: they go only into the token request's body and the request headers.
class TFMXEcoTrace {
public:
    // Both arguments are accepted and not used: every address comes from the
    // host's configuration at the time of each request.
    TFMXEcoTrace(const QString& ABaseURL, int APorta);
    ~TFMXEcoTrace();
    TFMXEcoTrace(const TFMXEcoTrace&) = delete;
    TFMXEcoTrace& operator=(const TFMXEcoTrace&) = delete;

    data::Connection* SQLConexao() const { return FSQLConexao; }
    // A different connection replaces the resource registry by one on it,
    // for the API "ECOTRACE" and the current IdApiIntegracao.
    void SetSQLConexao(data::Connection* AConexao);
    bool IsDBX() const { return FSQLConexao != nullptr; }

    int CodigoEmpresaAutenticacao = 0;
    int IdApiIntegracao = 0;  // 0 finds the API row by the name "ECOTRACE"
    QString Identificador;    // written into the log rows
    QString MSGRetorno;       // the text of the service's last reply
    QString SeqCodBarras, LoteCodBarras, BandaCodBarras;

    // The slaughter correlation of ADataSet's current record. True: the
    // service answered and the answer was logged. False: nothing was sent
    // (no dataset, resource missing, JSON not built), which is logged. Raises
    // the last attempt's error when three attempts failed.
    bool EnviaCorrelacionamentoAbateEcotraceMETODO(data::Query* ADataSet);

    // The three token requests. The first raises when the service refuses;
    // the second logs up to three failed tries and returns an empty token;
    // the third goes over the REST path with IdApiIntegracao.
    QString AutenticacaoExceptionEcoTraceMETODO();
    QString AutenticacaoEcoTraceMETODO();
    QString AutenticacaoExceptionEcoTraceMETODO_IA();

protected:
    // Shared with the service's other operations.
    void GravaLog(const QString& AEnvio, const QString& ARetorno);
    // {"msg":"<AErro>","success":false}, the text inserted as it is.
    static QString MontaJSONErro(const QString& AErro);

    void ChamaCorrelacionamento(const QString& AToken, const QString& APayload);
    void ChamaClassificacaoAbate(const QString& AToken, const QString& APayload);
    void ChamaSolicitaCodigoBarras(const QString& AToken, const QString& APayload);
    void ChamaAtualizaPesoResgate(const QString& AToken, const QString& APayload);
    void ChamaEscalaAbate(const QString& AToken, const QString& APayload);
    void ChamaCancelaPeso(const QString& AToken, const QString& APayload);
    void ChamaCancelaPesoMorto(const QString& AToken, const QString& APayload);
    void ChamaAtualizaPeso(const QString& AToken, const QString& APayload);
    void ChamaConsultaSequencial(const QString& AToken, const QString& APayload);

    // The HTTP client path: sends with the verb the last request left set.
    bool ExecutaServico(TTipoToken ATipo, const QString& AToken, const QString& APayload);
    // The REST path: the resource taken relative to the API's URL.
    bool ExecutaServicoREST(TTipoToken ATipo, const QByteArray& AVerbo, const QString& AToken,
                            const QString& APayload);

    QByteArray FVerbo = "POST";  // the HTTP client's current verb
    TIntegracao FIntegracao = TIntegracao::tiCorrelacionamento;
    QString FServico;             // the address of the request in progress

private:
    net::Response Envia(const QByteArray& AVerbo, const QString& AURL, const QList<net::Header>& ACabecalhos,
                        const QByteArray& ACorpo);
    QString TokenDaResposta(const QString& AResposta);
    void GuardaSegredo(const QString& ASegredo);
    QString OcultaSegredos(QString ATexto) const;
    [[noreturn]] void Falha(const QString& AMensagem) const;
    void ChamaRecursoHTTP(TIntegracao AIntegracao, QString (TFMXRecursosAPI::*ARecurso)(), const QString& AToken,
                          const QString& APayload);

    data::Connection* FSQLConexao = nullptr;
    std::unique_ptr<TFMXRecursosAPI> FRecursos;
    net::HttpClient FHttp;
    QStringList FSegredos;  // the password and tokens this client has held
};
