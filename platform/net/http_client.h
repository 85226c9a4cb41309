#pragma once

#include "platform/core/exception.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace net {

using Header = QPair<QByteArray, QByteArray>;

struct Request {
    QByteArray method = "GET";  // GET, POST, PUT, or any other verb
    QString url;                // http or https only
    QList<Header> headers;      // sent in this order
    QByteArray body;            // sent for every verb but GET
    // The whole request (connect, send, receive) also ends within the two
    // together, however the server paces its bytes, as a read time-out.
    int connectTimeoutMs = 1000;
    int readTimeoutMs = 1000;   // longest silence of the server once connected
    qsizetype maxReplyBytes = 1 << 20;  // of the body; libcurl bounds the headers itself
    QString caFile;             // extra trusted certificates; empty: the system's store
};

struct Response {
    int status = 0;
    QList<Header> headers;  // of the final response, names as the server wrote them
    QByteArray body;

    // The first header of that name, without regard to case; empty when missing.
    QByteArray header(const QByteArray& name) const;
};

// A request that got no HTTP response. The texts are fixed so callers can
// tell the cases apart: every failure to reach the server or talk to it
// contains "Socket Error"; the two time-outs read "Connect timed out." and
// "Read timed out."; a reply past its size reads "Reply too large.". No text
// carries a header, a body or the URL's user part.
class Error : public core::Exception {
public:
    enum class Kind { Socket, ConnectTimeout, ReadTimeout, Tls, Request, TooLarge, Other };
    Error(Kind kind, QString message) : core::Exception(std::move(message)), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

inline constexpr const char* kConnectTimedOut = "Connect timed out.";
inline constexpr const char* kReadTimedOut = "Read timed out.";
inline constexpr const char* kReplyTooLarge = "Reply too large.";

// A blocking HTTP client: one request per call, no redirects followed,
// certificates and host names verified for https. The proxy comes from the
// environment as libcurl reads it (http_proxy, https_proxy, all_proxy,
// no_proxy); a loopback address is always reached directly. Any status the
// server answers with is a Response, not an Error. Each call has its own
// transfer, so clients on several threads do not meet.
class HttpClient {
public:
    Response send(const Request& request) const;
};

}  // namespace net
