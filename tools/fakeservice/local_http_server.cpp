/*
 * Serves HTTP on a loopback socket so tests can watch a client's requests. The constructor binds
 * the socket, listens and starts one thread. That thread accepts one connection at a time. For
 * each connection it reads until the headers and the Content-Length body have arrived, records the
 * request under mutex_, sends back whatever bytes the handler returns (optionally in delayed
 * pieces) and half-closes the connection. Every wait is a poll of at most 20 ms that checks
 * stopping_ again, so the destructor's join returns promptly. closedLocalPort supplies an address
 * where connections are refused.
 */
#include "tools/fakeservice/local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>

namespace fakeservice {

bool ReceivedRequest::hasHeader(const QByteArray& name) const {
    for (const auto& line : headerLines) {
        const qsizetype colon = line.indexOf(':');
        // Header names are compared case-insensitively. A line whose colon is first or missing has
        // no name and never matches.
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

QByteArray ReceivedRequest::header(const QByteArray& name) const {
    for (const auto& line : headerLines) {
        const qsizetype colon = line.indexOf(':');
        // An absent header and an empty value both give an empty result; hasHeader tells them
        // apart.
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

namespace {
int bindLoopback(int port) {
    // close-on-exec: a printer command started meanwhile must not keep the port after we are gone
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick one; boundPort reads back which.
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    return fd;
}

int boundPort(int fd) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    return ntohs(addr.sin_port);
}

// Waits up to ms for the socket to be readable; false when stopping or idle.
bool readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    // A timeout (0) and an error (-1) both count as not readable.
    return ::poll(&p, 1, ms) > 0;
}
}  // namespace

LocalHttpServer::LocalHttpServer(Handler handler, int port) : handler_(std::move(handler)) {
    listener_ = bindLoopback(port);
    ::listen(listener_, 16);
    port_ = boundPort(listener_);
    // The thread starts last, after listener_ and port_ are set, because run() reads them.
    thread_ = std::thread([this] { run(); });
}

LocalHttpServer::~LocalHttpServer() {
    // run() and serve() notice the flag within one 20 ms poll, so join returns; the listener is
    // closed only after the thread is gone.
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

QList<ReceivedRequest> LocalHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

QByteArray LocalHttpServer::url(const QByteArray& path) const {
    return "http://127.0.0.1:" + QByteArray::number(port_) + path;
}

QByteArray LocalHttpServer::reply(int status, const QByteArray& body, const QList<QByteArray>& headers) {
    // The reason phrase is always "X". Content-Length and "Connection: close" are always added
    // after the caller's headers.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " X\r\n";
    for (const auto& h : headers) out += h + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return out;
}

void LocalHttpServer::run() {
    while (!stopping_) {
        if (!readable(listener_, 20)) continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // Connections are served one after another, so a stalled reply delays the next accept
        // until it ends.
        serve(client);
        ::close(client);
    }
}

void LocalHttpServer::serve(int client) {
    QByteArray data;
    qsizetype headerEnd = -1;
    qsizetype length = 0;
    char buf[4096];
    while (!stopping_) {
        // The request is complete once the header block, its 4-byte CRLFCRLF and Content-Length
        // body bytes are in: with headerEnd 100 and length 20, that takes 124 bytes.
        if (headerEnd >= 0 && data.size() >= headerEnd + 4 + length) break;
        if (!readable(client, 20)) continue;
        const ssize_t n = ::recv(client, buf, sizeof buf, 0);
        // A peer that closes or fails before the request is complete leaves nothing recorded and
        // never reaches the handler.
        if (n <= 0) return;
        data.append(buf, n);
        // The header end is looked up only until it is found. mid(15) skips the 15 characters of
        // "content-length:". Without that header the body length stays 0.
        if (headerEnd < 0 && (headerEnd = data.indexOf("\r\n\r\n")) >= 0) {
            for (const auto& line : data.left(headerEnd).split('\n'))
                if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        }
    }
    if (stopping_) return;

    ReceivedRequest r;
    const QList<QByteArray> lines = data.left(headerEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    r.method = start.value(0);
    r.target = start.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) r.headerLines.append(lines[i].trimmed());
    r.body = data.mid(headerEnd + 4, length);
    {
        std::lock_guard lock(mutex_);
        // The request is recorded before the handler runs, so requests() shows it even when the
        // reply stalls.
        requests_.append(r);
    }
    const QByteArray answer = handler_(r);
    if (answer.isEmpty()) {
        // accepted, never answered, until the client gives up
        while (!stopping_)
            if (readable(client, 20) && ::recv(client, buf, sizeof buf, 0) <= 0) return;
        return;
    }
    const int pause = trickleMs;
    const qsizetype bytes = trickleBytes;
    // Without a pause the answer goes out in one piece. Otherwise pieces are trickleBytes long, or
    // a quarter of the answer rounded up: for 10 bytes that gives pieces of 3, 3, 3 and 1.
    const qsizetype piece = pause <= 0 ? answer.size() : bytes > 0 ? bytes : (answer.size() + 3) / 4;
    for (qsizetype at = 0; at < answer.size(); at += piece) {
        // The pause falls only between pieces, never before the first.
        if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        const qsizetype n = std::min(piece, answer.size() - at);
        // a client that gave up ends the answer
        if (stopping_ || ::send(client, answer.constData() + at, static_cast<size_t>(n), MSG_NOSIGNAL) < 0) return;
    }
    ::shutdown(client, SHUT_WR);
}

int closedLocalPort() {
    // The port is bound briefly to learn a free number, then released without ever listening.
    const int fd = bindLoopback(0);
    const int port = boundPort(fd);
    ::close(fd);  // bound, never listened on: connections are refused
    return port;
}

}  // namespace fakeservice
