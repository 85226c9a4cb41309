#include "platform/net/http_client.h"
#include "tools/fakeservice/local_http_server.h"
#include "support/temp_dir.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Readiness probe: returns true only when a plain TCP connect to the loopback port succeeds,
// closing the socket either way.
bool listening(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// Limits for a child or a handshake that hangs: a loaded machine only makes them slow.
constexpr int kHangMs = 120000;

// True only if openssl finishes within kHangMs and exits with 0; a program that never starts or
// times out also gives false.
bool run(const QStringList& args) {
    QProcess p;
    p.start("openssl", args);
    return p.waitForFinished(kHangMs) && p.exitCode() == 0;
}

// A test CA, a certificate it signs for 127.0.0.1, and openssl's own TLS
// server presenting it on a loopback port.
class Tls : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("openssl").isEmpty()) GTEST_SKIP() << "openssl is not installed";
        const QString ca = dir.file("ca"), srv = dir.file("server");
        dir.write("ext.cnf", "subjectAltName=IP:127.0.0.1\n");
        ASSERT_TRUE(run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Test CA",
                         "-keyout", ca + ".key", "-out", ca + ".pem"}));
        ASSERT_TRUE(run({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
                         srv + ".key", "-out", srv + ".csr"}));
        // -CAcreateserial writes the serial file beside the CA in the temporary folder.
        ASSERT_TRUE(run({"x509", "-req", "-in", srv + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
                         "-CAcreateserial", "-days", "2", "-extfile", dir.file("ext.cnf"), "-out", srv + ".pem"}));
        caFile = ca + ".pem";
        port = fakeservice::closedLocalPort();
        server.start("openssl", {"s_server", "-quiet", "-www", "-accept", "127.0.0.1:" + QString::number(port),
                                 "-cert", srv + ".pem", "-key", srv + ".key"});
        // Starting only means the process launched, not that it accepts connections yet, hence the
        // poll below.
        ASSERT_TRUE(server.waitForStarted(kHangMs));
        QElapsedTimer waited;
        waited.start();
        // Polls every 20 ms; if s_server exits early, for example on a bad key or a port in use,
        // the test stops at once with its stderr instead of waiting the full limit.
        while (!listening(port)) {
            ASSERT_EQ(server.state(), QProcess::Running)
                << "the TLS server ended: " << server.readAllStandardError().toStdString();
            ASSERT_LT(waited.elapsed(), kHangMs) << "the TLS server never listened";
            QThread::msleep(20);
        }
    }
    void TearDown() override {
        // Killing and then waiting reaps the child, so no server outlives its test.
        server.kill();
        server.waitForFinished();
    }

    net::Request request(const QString& host) const {
        net::Request r;
        // The host is free so tests can reach the same port by IP or by name.
        r.url = QString("https://%1:%2/").arg(host).arg(port);
        r.headers = {{"Authorization", "Bearer secret-t1"}};
        // a slow handshake would otherwise read as a connection that failed, not a certificate refused
        r.connectTimeoutMs = kHangMs;
        r.readTimeoutMs = kHangMs;
        return r;
    }

    testsupport::TempDir dir;
    QProcess server;
    QString caFile;
    int port = 0;
};

// Sends a request that must fail and returns its error kind; the error message must not contain
// the token from the Authorization header.
net::Error::Kind failureKind(const net::Request& r) {
    try {
        net::HttpClient().send(r);
    } catch (const net::Error& e) {
        EXPECT_FALSE(e.message().contains("secret"));
        return e.kind();
    }
    // Other never equals Tls, so the caller's comparison fails as well.
    ADD_FAILURE() << "the request did not fail";
    return net::Error::Kind::Other;
}

}  // namespace

TEST_F(Tls, CertificateOfATrustedIssuerForThatAddressPasses) {
    net::Request r = request("127.0.0.1");
    // Supplying the test CA file is what makes the issuer trusted.
    r.caFile = caFile;
    EXPECT_EQ(net::HttpClient().send(r).status, 200);
}

TEST_F(Tls, UnknownIssuerIsRefused) {
    // With no caFile, the test CA is unknown to the client.
    EXPECT_EQ(failureKind(request("127.0.0.1")), net::Error::Kind::Tls);
}

TEST_F(Tls, HostNameMismatchIsRefused) {
    net::Request r = request("localhost");  // the certificate names 127.0.0.1 only
    r.caFile = caFile;
    EXPECT_EQ(failureKind(r), net::Error::Kind::Tls);
}
