#pragma once

#include "platform/core/variant.h"
#include "platform/net/http_client.h"
#include "tracepoint/traceservice/UDeDadosParaJSON.h"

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
// What was sent is logged as it was sent, but for the values of its password
// and token members, so a short secret that also stands in the data (a
// password "2024" and a date of 2024) leaves the data alone; replies and
// error texts, where the service may echo a secret anywhere, have every
// occurrence masked.
class TFMXEcoTrace {
public:
    // Both arguments are accepted and not used: every address comes from the
    // host's configuration at the time of each request.
    TFMXEcoTrace(const QString& ABaseURL, int APorta);
    virtual ~TFMXEcoTrace();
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

    // The service's other resources. Each but the barcode request raises when
    // its resource is not registered, before anything is sent. A payload goes
    // in up to three attempts, each with a fresh token and a log row; false
    // when nothing was sent or all three failed, without raising.

    // Every scale record with the whole invoice list under "notas_fiscais",
    // as one array; without an invoice dataset the invoice text raises.
    bool EscalaAbateEcotraceMETODO(data::Query* ADataSet, data::Query* ANotaFiscalDS);
    // From the current record to the end, each record in attempts of its own;
    // true when at least one was sent.
    bool EnviaClassificaoAbateEcotraceMETODO(data::Query* ADataSet);
    // A GET per carcass record from the first; true when at least one got its
    // reply. An error outside the attempts is logged and stops the run.
    bool SolicitaCodigoBarrasEcotraceMETODO(data::Query* ADataSet);
    bool AtualizaPesoResgateEcotraceMETODO(data::Query* ADataSet);  // the current record
    bool AtualizaPesoEcotraceMETODO(data::Query* ADataSet);         // the current record
    bool CancelaPesoEcotraceMETODO(data::Query* ADataSet);          // the last record
    // An empty POST with a token of AutenticacaoEcoTraceMETODO; true when it
    // was sent (unlogged, its failure raised), false without a token.
    bool CancelaPesoMortoEcotraceMETODO();
    // The next sequence over the REST path; ARetorno gets the service's reply.
    bool ConsultaSequencialMETODO_IA(core::TDateTime ADataAbate, const QString& ASequencia, int ABanda,
                                     QString& ARetorno);

    // The three token requests. The first raises when the service refuses;
    // the second logs up to three failed tries and returns an empty token;
    // the third goes over the REST path with IdApiIntegracao.
    QString AutenticacaoExceptionEcoTraceMETODO();
    QString AutenticacaoEcoTraceMETODO();
    QString AutenticacaoExceptionEcoTraceMETODO_IA();

protected:
    // Shared with the service's other operations.
    void GravaLog(const QString& AEnvio, const QString& ARetorno);
    // {"msg":"<AErro>","success":false} in the writer's form; `ASucesso` "false" for the
    // failures before anything was sent, which have always logged it as text.
    static QString MontaJSONErro(const QString& AErro, const TJSONValue& ASucesso = false);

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

    // The barcode request's query string from the record's object; sets the
    // identifier parts of its log rows.
    QString MontaQueryCodigoBarras(const TJSONValue& AObjeto);
    // Stores the barcode data of a reply; only the database-name mode, which
    // this system does not use, keeps it, so here it stores nothing.
    virtual void GravaCarcacaPesagem(const QString& ARetorno, int AIdCarcacaPesagem);

    QByteArray FVerbo = "POST";  // the HTTP client's current verb
    TIntegracao FIntegracao = TIntegracao::tiCorrelacionamento;
    QString FServico;             // the address of the request in progress

private:
    using TChamaRecurso = void (TFMXEcoTrace::*)(const QString&, const QString&);
    using TPedeToken = QString (TFMXEcoTrace::*)();
    // The attempt loop the operations share: token, request, log row.
    bool EnviaEmTentativas(TChamaRecurso AChama, const QString& APayload,
                           TPedeToken APedeToken = &TFMXEcoTrace::AutenticacaoExceptionEcoTraceMETODO);
    TFMXRecursosAPI& Recursos() const;
    bool EnviaPesoAtual(data::Query* ADataSet, const TMapeamento& AMapeamento, TChamaRecurso AChama);

    net::Response Envia(const QByteArray& AVerbo, const QString& AURL, const QList<net::Header>& ACabecalhos,
                        const QByteArray& ACorpo);
    QString TokenDaResposta(const QString& AResposta);
    void GuardaSegredo(const QString& ASegredo);
    // Replies and error texts: the secret members and every secret held.
    QString OcultaSegredos(QString ATexto) const;
    // A text as it was sent: its secret members alone.
    static QString OcultaMembrosSecretos(const QString& AEnvio);
    [[noreturn]] void Falha(const QString& AMensagem) const;
    void ChamaRecursoHTTP(TIntegracao AIntegracao, QString (TFMXRecursosAPI::*ARecurso)(), const QString& AToken,
                          const QString& APayload);

    data::Connection* FSQLConexao = nullptr;
    std::unique_ptr<TFMXRecursosAPI> FRecursos;
    net::HttpClient FHttp;
    QStringList FSegredos;  // the password and tokens this client has held
};
