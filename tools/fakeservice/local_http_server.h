#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace fakeservice {

// One request as it reached the server, bytes as sent.
struct ReceivedRequest {
    QByteArray method;
    QByteArray target;
    QList<QByteArray> headerLines;  // "Name: value", in order
    QByteArray body;
    bool hasHeader(const QByteArray& name) const;
    QByteArray header(const QByteArray& name) const;
};

// A small HTTP/1.1 server on 127.0.0.1 with a port of its own, on a thread of
// its own, answering each request with what the test's handler returns (the
// whole response, status line included). A handler that returns an empty
// text makes the server hold the connection open without a word.
class LocalHttpServer {
public:
    using Handler = std::function<QByteArray(const ReceivedRequest&)>;
    // port 0: one the system chooses.
    explicit LocalHttpServer(Handler handler, int port = 0);
    ~LocalHttpServer();

    int port() const { return port_; }
    // Sends each answer in four pieces with this pause between them, or in
    // pieces of trickleBytes when that is set.
    std::atomic<int> trickleMs{0};
    std::atomic<int> trickleBytes{0};
    QList<ReceivedRequest> requests() const;
    QByteArray url(const QByteArray& path = "/") const;

    static QByteArray reply(int status, const QByteArray& body, const QList<QByteArray>& headers = {});

private:
    void run();
    void serve(int client);

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    QList<ReceivedRequest> requests_;
    std::thread thread_;
};

// A port on 127.0.0.1 that nobody listens on.
int closedLocalPort();

}  // namespace fakeservice
