#pragma once

#include "tools/fakeservice/local_http_server.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

namespace fakeservice {

// The traceability service as tests script it, on 127.0.0.1: the token
// request at "/Ecotrace/Autenticacao" and any resource path. Each path answers
// its scripted replies in turn, the last one again once they run out.
// Unscripted, the token request hands out a fresh token each time
// ("token-1", "token-2" ...) and a resource answers a success.
class FakeTraceService {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        bool stall = false;  // accept the request and never answer

        static Reply success(const QByteArray& msg = "Correlacionamento recebido");
        static Reply successFalse(const QByteArray& msg = "Lote inexistente");
        static Reply serverError(const QByteArray& body = R"({"error":"Erro interno"})");
        static Reply garbage();
        static Reply empty();
        static Reply stalling();
        static Reply token(const QByteArray& token);
    };

    // port 0: one the system chooses; raises when the port is taken.
    explicit FakeTraceService(int port = 0);
    ~FakeTraceService();

    static constexpr const char* kTokenPath = "/Ecotrace/Autenticacao";

    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    // A base address on 127.0.0.1 where nobody listens: connections are refused.
    static QString refusedBaseUrl();

    void script(const QByteArray& path, QList<Reply> replies);
    void scriptToken(QList<Reply> replies) { script(kTokenPath, std::move(replies)); }

    // Every request received, in order; those to one path.
    QList<ReceivedRequest> requests() const;
    QList<ReceivedRequest> requests(const QByteArray& path) const;
    // The tokens handed out so far, in order.
    QList<QByteArray> tokensIssued() const;

    // Statements pointing the host's API row and its resources with a full
    // address at a base URL: the API's URL becomes it, and each such
    // resource's address becomes base + "/Ecotrace/" + its name.
    static QStringList pointConfigurationAt(const QString& baseUrl, int idIntegracaoApi);

private:
    QByteArray answer(const ReceivedRequest& request);

    mutable std::mutex mutex_;
    QMap<QByteArray, QList<Reply>> scripts_;
    QMap<QByteArray, int> served_;
    QList<QByteArray> tokens_;
    std::unique_ptr<LocalHttpServer> server_;
};

}  // namespace fakeservice
