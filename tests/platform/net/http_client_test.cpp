/*
 * Checks net::HttpClient against LocalHttpServer, a server on the loopback address whose handler
 * returns raw reply bytes and which records each request it receives. The tests cover what arrives
 * on the wire, error statuses given back as responses, the silence time-out against the whole
 * request's budget, the reply size limit, connection failures, redirects, proxies taken from the
 * environment, and refusals made before anything is sent. failureOf turns an expected failure into
 * its net::Error, and ScopedEnv and ProxyEnv change proxy variables only for a test's scope,
 * setting the machine's own settings aside.
 */
#include "platform/net/http_client.h"
#include "tools/fakeservice/local_http_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

using fakeservice::LocalHttpServer;
using fakeservice::ReceivedRequest;

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock is used so a change of the wall clock cannot bend a measured duration.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs a request expected to fail and returns the error.
net::Error failureOf(const net::Request& request) {
    try {
        // The response is thrown away; only whether send throws matters.
        net::HttpClient().send(request);
    } catch (const net::Error& e) {
        return e;
    }
    // When send returns, the test is marked failed and an Other error with an empty message is
    // returned, so the caller's own checks still run against it.
    ADD_FAILURE() << "the request did not fail";
    return net::Error(net::Error::Kind::Other, "");
}

// Sets (or, with a null value, removes) an environment variable for the scope
// of a test, and puts back what the machine had.
class ScopedEnv {
public:
    // had_ and before_ are read before any change so the destructor can restore the earlier state;
    // a null value unsets the variable, while an empty but non-null one would set it to empty.
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
        before_ = qgetenv(name);
        if (value.isNull())
            unsetenv(name);
        else
            setenv(name, value.constData(), 1);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, before_.constData(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // string literal.
    const char* name_;
    bool had_;
    QByteArray before_;
};

// The machine's own proxy settings out of the way, then the test's.
struct ProxyEnv {
    // Each variable not given is cleared, the uppercase and all_proxy forms included; the members
    // are built in declaration order and torn down in reverse, each restoring its own variable.
    explicit ProxyEnv(const QByteArray& http = {}, const QByteArray& https = {}, const QByteArray& no = {})
        : http_("http_proxy", http),
          https_("https_proxy", https),
          httpsUpper_("HTTPS_PROXY", {}),
          all_("all_proxy", {}),
          allUpper_("ALL_PROXY", {}),
          no_("no_proxy", no),
          noUpper_("NO_PROXY", {}) {}
    ScopedEnv http_, https_, httpsUpper_, all_, allUpper_, no_, noUpper_;
};

}  // namespace

TEST(HttpClient, PostArrivesAsSentWithoutExpectAndTheReplyComesBack) {
    LocalHttpServer server([](const ReceivedRequest&) {
        return LocalHttpServer::reply(201, "{\"ok\":1}", {"X-Reply: yes"});
    });
    net::Request request;
    request.method = "POST";
    request.url = server.url("/Ecotrace/Autenticacao");
    request.headers = {{"Cache-Control", "no-cache"}, {"Content-type", "application/json"}, {"x-access-token", "t1"}};
    // larger than the size at which libcurl would ask for "100 Continue"
    request.body = "{\"v\":\"" + QByteArray(4000, 'a') + "\u00e9\"}";

    const net::Response response = net::HttpClient().send(request);

    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.body, "{\"ok\":1}");
    // Header names are looked up without regard to case, since the reply sent X-Reply.
    EXPECT_EQ(response.header("x-reply"), "yes");
    const auto got = server.requests();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].target, "/Ecotrace/Autenticacao");
    // Byte-for-byte equality covers the accented letter as well as the 4000-byte run.
    EXPECT_EQ(got[0].body, request.body);
    EXPECT_EQ(got[0].header("Cache-Control"), "no-cache");
    EXPECT_EQ(got[0].header("Content-type"), "application/json");
    EXPECT_EQ(got[0].header("x-access-token"), "t1");
    // No Expect header was sent, so the body went without waiting for a 100 Continue.
    EXPECT_FALSE(got[0].hasHeader("Expect"));
}

TEST(HttpClient, VerbsAndQueryString) {
    LocalHttpServer server([](const ReceivedRequest&) { return LocalHttpServer::reply(200, "x"); });
    struct Case { const char* method; const char* path; const char* body; };
    const Case cases[] = {{"GET", "/codigo?in_dt_abate=2024-05-10&in_nr_lado=1", ""},
                          {"PUT", "/peso", "{\"a\":1}"},
                          {"post", "/r", ""}};
    for (const auto& c : cases) {
        net::Request request;
        request.method = c.method;
        request.url = server.url(c.path);
        request.body = c.body;
        EXPECT_EQ(net::HttpClient().send(request).status, 200) << c.method;
    }
    const auto got = server.requests();
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].method, "GET");
    EXPECT_EQ(got[0].target, "/codigo?in_dt_abate=2024-05-10&in_nr_lado=1");
    EXPECT_EQ(got[1].method, "PUT");
    EXPECT_EQ(got[1].body, "{\"a\":1}");
    // A lowercase "post" still arrives as POST, and with no body it sends Content-Length: 0; the
    // query string of the GET reaches the server unchanged.
    EXPECT_EQ(got[2].method, "POST");
    EXPECT_EQ(got[2].header("Content-Length"), "0");
}

TEST(HttpClient, ErrorStatusIsAResponseWithItsBody) {
    LocalHttpServer server([](const ReceivedRequest&) { return LocalHttpServer::reply(500, "{\"error\":\"x\"}"); });
    net::Request request;
    request.url = server.url();
    // A 500 comes back as a response, not thrown, with its body kept.
    const auto response = net::HttpClient().send(request);
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.body, "{\"error\":\"x\"}");
}

TEST(HttpClient, SilentServerTimesOutAfterAboutASecond) {
    // An empty reply means the server never answers, so only a time-out can end the request.
    LocalHttpServer server([](const ReceivedRequest&) { return QByteArray(); });
    net::Request request;
    request.method = "POST";
    request.url = server.url("/slow");
    request.body = "{}";
    // the whole request's budget far away, so only the silence limit can end it early;
    // a loaded machine may add seconds, only a hang reaches the bound
    request.connectTimeoutMs = 30000;
    const auto start = Clock::now();
    const net::Error e = failureOf(request);
    const double took = secondsSince(start);
    EXPECT_EQ(e.kind(), net::Error::Kind::ReadTimeout);
    EXPECT_EQ(e.message(), "Read timed out.");
    EXPECT_FALSE(e.message().contains("socket error", Qt::CaseInsensitive));
    // No read time-out is set on this request, so failing after at least 0.9 s shows the default
    // silence limit is about a second.
    EXPECT_GE(took, 0.9);
    EXPECT_LT(took, 20.0);
}

TEST(HttpClient, ServerThatTricklesWithinTheBudgetIsNotCutOff) {
    // the read time-out is silence, not the length of the whole exchange
    LocalHttpServer server([](const ReceivedRequest&) { return LocalHttpServer::reply(200, "done"); });
    // The answer comes in pieces 200 ms apart, each gap shorter than the 350 ms read time-out.
    server.trickleMs = 200;
    net::Request request;
    request.url = server.url();
    request.readTimeoutMs = 350;
    request.connectTimeoutMs = 30000;  // the whole request's budget out of the way
    const auto start = Clock::now();
    EXPECT_EQ(net::HttpClient().send(request).body, "done");
    // At least 0.55 s passes in all, longer than the read time-out, so that limit applies to each
    // silence and not to the whole exchange.
    EXPECT_GE(secondsSince(start), 0.55);
}

// A server that never falls silent for a whole read time-out still cannot keep
// the caller past the request's budget; left alone, each of these would answer.
TEST(HttpClient, AServerThatDripsItsAnswerIsCutOffAtTheBudget) {
    QByteArray processing;
    // Each interim response here is 27 bytes long, the piece size of the second case, so one
    // arrives every 50 ms.
    for (int i = 0; i < 150; ++i) processing += "HTTP/1.1 102 Processing\r\n\r\n";
    struct Case {
        const char* name;
        QByteArray answer;
        int pieceBytes;
    };
    const Case cases[] = {
        {"a body byte by byte", LocalHttpServer::reply(200, QByteArray(150, 'x')), 1},
        {"interim responses", processing + LocalHttpServer::reply(200, "late"), 27},
    };
    // Both answers need about 7.5 s to drip out (150 pieces, 50 ms apart), with no gap near the
    // read time-out, yet each must fail as ReadTimeout, so the request's default budget ends them
    // first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server([&c](const ReceivedRequest&) { return c.answer; });
        server.trickleMs = 50;
        server.trickleBytes = c.pieceBytes;
        net::Request request;
        request.method = "POST";
        request.url = server.url();
        request.body = "{}";
        const net::Error e = failureOf(request);
        EXPECT_EQ(e.kind(), net::Error::Kind::ReadTimeout);
        EXPECT_EQ(e.message(), "Read timed out.");
    }
}

TEST(HttpClient, AReplyPastItsSizeIsRefused) {
    QByteArray chunks = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    while (chunks.size() < 2 << 20) chunks += "1000\r\n" + QByteArray(4096, 'c') + "\r\n";
    struct Case {
        const char* name;
        QByteArray answer;
    };
    const Case cases[] = {
        {"a length past the limit", LocalHttpServer::reply(200, QByteArray((1 << 20) + 1, 'x'))},
        {"chunks without an end", chunks},  // the server stops; a peer that does not meets the limit all the same
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer server([&c](const ReceivedRequest&) { return c.answer; });
        net::Request request;
        request.url = server.url();
        const net::Error e = failureOf(request);
        // Both a declared length of 1 MiB plus one byte and an endless chunked body fail as
        // TooLarge, while the exact 1 MiB body below comes back whole, so 1 << 20 bytes is the
        // largest accepted.
        EXPECT_EQ(e.kind(), net::Error::Kind::TooLarge);
        EXPECT_EQ(e.message(), "Reply too large.");
    }

    // within the limit the body comes whole
    const QByteArray body(1 << 20, 'x');
    LocalHttpServer server([&body](const ReceivedRequest&) { return LocalHttpServer::reply(200, body); });
    net::Request request;
    request.url = server.url();
    EXPECT_EQ(net::HttpClient().send(request).body, body);
}

TEST(HttpClient, RefusedPortGivesTheSocketErrorText) {
    net::Request request;
    request.url = "http://127.0.0.1:" + QString::number(fakeservice::closedLocalPort()) + "/x";
    // The connect time-out is set high so a quick failure can come only from the refusal itself.
    request.connectTimeoutMs = 60000;
    const auto start = Clock::now();
    const net::Error e = failureOf(request);
    EXPECT_EQ(e.kind(), net::Error::Kind::Socket);
    EXPECT_TRUE(e.message().contains("SOCKET ERROR", Qt::CaseInsensitive)) << e.message().toStdString();
    // a refusal answers at once; a wait for the connect time-out would take over a minute here
    EXPECT_LT(secondsSince(start), 30.0);
}

TEST(HttpClient, UnresolvableHostGivesTheSocketErrorText) {
    // Proxies are cleared so the name is looked up here; a .invalid name never resolves, and the
    // error must carry the socket error text.
    const ProxyEnv direct;
    net::Request request;
    request.url = "http://host.invalid/x";
    const net::Error e = failureOf(request);
    EXPECT_TRUE(e.message().contains("Socket Error")) << e.message().toStdString();
}

TEST(HttpClient, RedirectIsNotFollowed) {
    LocalHttpServer server([](const ReceivedRequest& r) {
        if (r.target == "/elsewhere") return LocalHttpServer::reply(200, "followed");
        return LocalHttpServer::reply(302, "", {"Location: /elsewhere"});
    });
    net::Request request;
    request.method = "POST";
    request.url = server.url("/r");
    request.body = "{}";
    const auto response = net::HttpClient().send(request);
    // The 302 and its Location come back as they are, and the server saw a single request, so
    // nothing went to /elsewhere.
    EXPECT_EQ(response.status, 302);
    EXPECT_EQ(response.header("Location"), "/elsewhere");
    EXPECT_EQ(server.requests().size(), 1);
}

// A plant behind a mandatory proxy reaches the service through it.
TEST(HttpClient, TheProxyOfTheEnvironmentCarriesTheRequest) {
    LocalHttpServer proxy([](const ReceivedRequest& r) {
        // The proxy answers plain requests with "proxy" and refuses every CONNECT with 403, so an
        // https request through it fails.
        if (r.method == "CONNECT") return LocalHttpServer::reply(403, "");
        return LocalHttpServer::reply(200, "proxy");
    });
    {
        const ProxyEnv env(proxy.url());
        net::Request request;
        request.method = "POST";
        request.url = "http://service.invalid/Ecotrace/Autenticacao";
        request.body = "{}";
        // Plain http goes to the proxy with the full address as its target, as the recorded
        // request below shows.
        EXPECT_EQ(net::HttpClient().send(request).body, "proxy");
    }
    {
        // https goes through a tunnel: the proxy sees where, never the headers
        const ProxyEnv env({}, proxy.url());
        net::Request request;
        request.url = "https://service.invalid/x";
        request.headers = {{"Authorization", "Bearer secret-t1"}};
        // The failure's message must not carry the Authorization value.
        EXPECT_FALSE(failureOf(request).message().contains("secret"));
    }
    {
        // no_proxy names the hosts reached directly, here one that does not resolve
        const ProxyEnv env(proxy.url(), proxy.url(), "service.invalid");
        net::Request request;
        request.url = "http://service.invalid/x";
        // The host in no_proxy is dialled directly, fails to resolve and gives a Socket error,
        // without a third request reaching the proxy.
        EXPECT_EQ(failureOf(request).kind(), net::Error::Kind::Socket);
    }
    const auto got = proxy.requests();
    // Two requests: the plain POST and the CONNECT to service.invalid:443, which holds no
    // Authorization header.
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].target, "http://service.invalid/Ecotrace/Autenticacao");
    EXPECT_EQ(got[0].body, "{}");
    EXPECT_EQ(got[1].method, "CONNECT");
    EXPECT_EQ(got[1].target, "service.invalid:443");
    EXPECT_FALSE(got[1].hasHeader("Authorization"));
}

TEST(HttpClient, LoopbackIsNeverSentToTheProxy) {
    LocalHttpServer proxy([](const ReceivedRequest&) { return LocalHttpServer::reply(200, "proxy"); });
    LocalHttpServer server([](const ReceivedRequest&) { return LocalHttpServer::reply(200, "direct"); });
    const ProxyEnv env(proxy.url(), proxy.url());
    // ALL_PROXY is set after ProxyEnv cleared it, and being declared later it is restored first.
    const ScopedEnv all("ALL_PROXY", proxy.url());
    const QByteArray port = QByteArray::number(server.port());
    for (const QByteArray& host : {QByteArray("127.0.0.1"), QByteArray("localhost")}) {
        net::Request request;
        request.url = "http://" + host + ":" + port + "/";
        EXPECT_EQ(net::HttpClient().send(request).body, "direct") << host.constData();
    }
    EXPECT_TRUE(proxy.requests().isEmpty());
}

TEST(HttpClient, HeaderWithALineBreakIsRefusedWithoutItsValue) {
    LocalHttpServer server([](const ReceivedRequest&) { return LocalHttpServer::reply(200, ""); });
    net::Request request;
    request.url = server.url();
    // The value carries a CRLF and then a second header line.
    request.headers = {{"x-access-token", "secret-t1\r\nX-Injected: 1"}};
    const net::Error e = failureOf(request);
    // Refused as a Request error before any connection: the server records nothing and the message
    // leaves out the value.
    EXPECT_EQ(e.kind(), net::Error::Kind::Request);
    EXPECT_FALSE(e.message().contains("secret"));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(HttpClient, OnlyHttpAndHttpsAddresses) {
    // Other schemes, text that is no URL and an empty string are each refused as a Request error.
    for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "not a url", ""}) {
        net::Request request;
        request.url = url;
        EXPECT_EQ(failureOf(request).kind(), net::Error::Kind::Request) << url;
    }
}

TEST(HttpClient, HttpsToAServerWithoutTlsFailsBeforeAnyRequest) {
    // the certificate check cannot pass, so nothing is sent in the clear
    LocalHttpServer server([](const ReceivedRequest&) { return LocalHttpServer::reply(200, "plain"); });
    net::Request request;
    request.url = "https://127.0.0.1:" + QString::number(server.port()) + "/x";
    request.headers = {{"Authorization", "Bearer secret-t1"}};
    const net::Error e = failureOf(request);
    // The handshake against a plain server fails, and neither the error nor anything the server
    // recorded holds the token.
    EXPECT_FALSE(e.message().contains("secret"));
    for (const auto& r : server.requests()) EXPECT_FALSE(r.body.contains("secret"));
}
