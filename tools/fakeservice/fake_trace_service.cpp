/*
 * Plays the traceability service for tests on top of LocalHttpServer. Each request to a path gets
 * the next reply scripted for it by script(); unscripted paths get a default (a fresh token for
 * kTokenPath, a success for anything else). Every token served with status 200 is recorded for
 * tokensIssued(). answer() runs on the server's thread while tests call script() and
 * tokensIssued() from their own, so scripts_, served_ and tokens_ are shared under mutex_.
 */
#include "tools/fakeservice/fake_trace_service.h"

namespace fakeservice {

FakeTraceService::Reply FakeTraceService::Reply::success(const QByteArray& msg) {
    // The body is {"msg":"<msg>","success":true}; msg is spliced in exactly as given.
    return {200, R"({"msg":")" + msg + R"(","success":true})", false};
}
FakeTraceService::Reply FakeTraceService::Reply::successFalse(const QByteArray& msg) {
    return {200, R"({"msg":")" + msg + R"(","success":false})", false};
}
FakeTraceService::Reply FakeTraceService::Reply::serverError(const QByteArray& body) {
    return {500, body, false};
}
// Status 200 with a non-JSON body, for testing how a client handles a reply it cannot parse.
FakeTraceService::Reply FakeTraceService::Reply::garbage() {
    return {200, "<html>Bad Gateway</html>", false};
}
FakeTraceService::Reply FakeTraceService::Reply::empty() {
    return {200, {}, false};
}
FakeTraceService::Reply FakeTraceService::Reply::stalling() {
    // The empty body plus stall makes answer() return nothing, which LocalHttpServer takes as an
    // instruction to hold the connection open.
    return {200, {}, true};
}
FakeTraceService::Reply FakeTraceService::Reply::token(const QByteArray& token) {
    return {200, R"({"token":")" + token + R"("})", false};
}

// The handler runs on the server's own thread, which is why answer() takes mutex_.
FakeTraceService::FakeTraceService(int port)
    : server_(std::make_unique<LocalHttpServer>([this](const ReceivedRequest& r) { return answer(r); }, port)) {
}

FakeTraceService::~FakeTraceService() {
    server_.reset();
}  // stops the thread before the scripts go

QString FakeTraceService::baseUrl() const {
    // An empty path gives the base with no trailing slash, so callers can append paths like
    // "/Ecotrace/...".
    return QString::fromLatin1(server_->url(""));
}

QString FakeTraceService::refusedBaseUrl() {
    return QString("http://127.0.0.1:%1").arg(closedLocalPort());
}

void FakeTraceService::script(const QByteArray& path, QList<Reply> replies) {
    std::lock_guard lock(mutex_);
    scripts_[path] = std::move(replies);
    // Re-scripting a path starts it again from its first reply.
    served_[path] = 0;
}

QList<ReceivedRequest> FakeTraceService::requests() const {
    return server_->requests();
}

QList<ReceivedRequest> FakeTraceService::requests(const QByteArray& path) const {
    QList<ReceivedRequest> out;
    for (const auto& r : server_->requests())
        if (r.target.split('?').value(0) == path) out.append(r);
    return out;
}

QList<QByteArray> FakeTraceService::tokensIssued() const {
    std::lock_guard lock(mutex_);
    return tokens_;
}

QByteArray FakeTraceService::answer(const ReceivedRequest& request) {
    const QByteArray path = request.target.split('?').value(0);
    Reply reply;
    {
        std::lock_guard lock(mutex_);
        const auto script = scripts_.constFind(path);
        // An empty reply list counts as unscripted and falls through to the defaults.
        if (script != scripts_.constEnd() && !script->isEmpty()) {
            const int n = served_[path]++;
            // served_ keeps counting past the end, and the index is clamped to the last reply:
            // with two replies scripted, the third and later requests get reply 1.
            reply = script->at(std::min<qsizetype>(n, script->size() - 1));
        } else if (path == kTokenPath) {
            // The number is one more than the count of tokens issued so far, including scripted
            // ones: after scripted "abc", the next default is "token-2".
            reply = Reply::token("token-" + QByteArray::number(tokens_.size() + 1));
        } else {
            reply = Reply::success();
        }
        if (path == kTokenPath && reply.status == 200) {
            const qsizetype at = reply.body.indexOf(R"("token":")");
            if (at >= 0) {
                // 9 is the length of "token":" . For the body {"token":"abc"}, at is 1, from is
                // 10, the next quote is at 13, and the token is "abc".
                const qsizetype from = at + 9;
                tokens_.append(reply.body.mid(from, reply.body.indexOf('"', from) - from));
            }
        }
    }
    if (reply.stall) return {};
    // Every answered reply is labelled as JSON, even the garbage and empty ones.
    return LocalHttpServer::reply(reply.status, reply.body, {"Content-Type: application/json"});
}

QStringList FakeTraceService::pointConfigurationAt(const QString& baseUrl, int idIntegracaoApi) {
    const QString id = QString::number(idIntegracaoApi);
    // The second statement changes only resources whose trimmed STORED_PROCEDURE starts with
    // "http".
    return {
        "UPDATE ZELTA_MAT.INTEGRACAO_API SET URL = '" + baseUrl + "' WHERE ID_INTEGRACAO_API = " + id,
        "UPDATE ZELTA_MAT.INTEGRACAO_RECURSO SET STORED_PROCEDURE = '" + baseUrl +
            "/Ecotrace/' || NOME_RECURSO WHERE ID_INTEGRACAO_API = " + id + " AND TRIM(STORED_PROCEDURE) LIKE 'http%'",
    };
}

}  // namespace fakeservice
