/*
 * Sends one HTTP request with libcurl and turns every outcome that is not an HTTP response into an
 * Error with a fixed kind and text. send checks the URL and the headers, makes easy and multi
 * handles owned by unique_ptrs, and has configure point the handle at a Setup and a Transfer that
 * live in send's frame. drive then runs the multi loop by hand. The three callbacks fill the
 * Transfer's response and refresh its lastActivity, which drive compares with the read budget.
 * raiseFailure maps a failing result code to an Error; otherwise send reads the status code and
 * moves the response out.
 */
#include "platform/net/http_client.h"

#include <QScopeGuard>
#include <QUrl>

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace net {

QByteArray Response::header(const QByteArray& name) const {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

namespace {

using Clock = std::chrono::steady_clock;

void initialiseOnce() {
    static std::once_flag once;
    // call_once makes the global initialisation run once across all threads, before any handle is
    // made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the callbacks of one transfer share with the loop that drives it.
struct Transfer {
    Response response;
    Clock::time_point lastActivity = Clock::now();
    // The upload and download totals seen at the last progress call; only a change in them counts
    // as activity.
    curl_off_t lastUp = 0;
    curl_off_t lastDown = 0;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // Returning the full count tells libcurl every byte was taken; any other value makes libcurl
    // abort the transfer.
    t->response.body.append(data, static_cast<qsizetype>(size * count));
    t->lastActivity = Clock::now();
    return size * count;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->lastActivity = Clock::now();
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    if (line.startsWith("HTTP/")) {
        t->response.headers.clear();  // an interim response (100) came before the final one
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        t->response.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return size * count;
}

int onProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
    auto* t = static_cast<Transfer*>(user);
    // libcurl calls this regularly even when no bytes move, so only changed totals reset the
    // silence clock.
    if (down != t->lastDown || up != t->lastUp) {
        t->lastDown = down;
        t->lastUp = up;
        t->lastActivity = Clock::now();
    }
    // Returning zero lets the transfer continue.
    return 0;
}

bool headerIsClean(const QByteArray& text) {
    // A CR, LF or NUL in a name or value would break out of its own header line.
    for (const char c : text)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

[[noreturn]] void raise(Error::Kind kind, const QString& text) { throw Error(kind, text); }

QString hostText(const QUrl& url) {
    // port() is -1 when the URL gives no port, so only the host is shown. With a port the text
    // reads "host:8443".
    return url.port() > 0 ? QString("%1:%2").arg(url.host()).arg(url.port()) : url.host();
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

QUrl checkedUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The scheme is compared in lower case. A URL that is invalid in strict mode, or that has no
    // host, is rejected before any handle exists.
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https"))
        raise(Error::Kind::Request, "Invalid service address.");
    return url;
}

HeaderList headerList(const QList<Header>& requested) {
    HeaderList headers;
    auto add = [&headers](const QByteArray& line) {
        // curl_slist_append returns the head of the list, or null and an untouched list on
        // failure. The old head is released before reset, because reset with the same pointer
        // would free the list that was just grown.
        curl_slist* grown = curl_slist_append(headers.get(), line.constData());
        if (!grown) raise(Error::Kind::Other, "Out of memory building the request.");
        (void)headers.release();
        headers.reset(grown);
    };
    for (const auto& h : requested) {
        // a value with a line break would add headers of its own
        if (h.first.isEmpty() || !headerIsClean(h.first) || !headerIsClean(h.second) || h.first.contains(':'))
            raise(Error::Kind::Request, "Invalid request header: " + QString::fromLatin1(h.first.left(64)));
        add(h.first + ": " + h.second);
    }
    // libcurl would wait for "100 Continue" on larger bodies, which eats the read budget
    add("Expect:");
    return headers;
}

// What stays set on the handle for the whole transfer: everything it points at
// lives in the caller's frame.
struct Setup {
    QByteArray url;
    QByteArray caFile;
    QByteArray method;
    // Zero-filled, so a buffer libcurl never wrote reads as an empty string, which raiseFailure
    // tests through its first byte.
    char errorText[CURL_ERROR_SIZE] = {};
};

void configure(CURL* h, const Request& request, Setup& setup, curl_slist* headers, Transfer& transfer) {
    curl_easy_setopt(h, CURLOPT_URL, setup.url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, setup.errorText);
    // With redirects not followed, a 3xx answer comes back as a Response.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    // An empty proxy together with a no-proxy list of "*" sends every request directly.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // When caFile is empty, libcurl's default certificate store is used.
    if (!setup.caFile.isEmpty()) curl_easy_setopt(h, CURLOPT_CAINFO, setup.caFile.constData());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeoutMs));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
    // Progress callbacks run only with NOPROGRESS off; without them, lastActivity would move only
    // when header or body bytes arrive.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    // The method has already been upper-cased. Every verb other than GET posts the body with an
    // explicit size, so a body holding NUL bytes is sent whole. CUSTOMREQUEST changes only the
    // verb name.
    if (setup.method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.constData());
        if (setup.method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, setup.method.constData());
    }
}

bool hasConnected(CURL* h) {
    curl_off_t connectTime = 0;
    curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connectTime);
    // A connect time of zero means the connection is not made yet.
    return connectTime > 0;
}

// Driven by hand so the silence of a connected server can be measured to the
// millisecond; libcurl itself offers only whole-second limits.
CURLcode drive(CURLM* multi, CURL* h, Transfer& transfer, int readTimeoutMs) {
    curl_multi_add_handle(multi, h);
    // The guard removes the handle on every exit, the read time-out throw included, before send
    // destroys the handles.
    const auto removeHandle = qScopeGuard([&] { curl_multi_remove_handle(multi, h); });
    const auto readBudget = std::chrono::milliseconds(readTimeoutMs);
    bool connected = false;
    for (;;) {
        int running = 0;
        // Any failure of the multi interface becomes CURLE_FAILED_INIT, which raiseFailure maps to
        // Other.
        if (curl_multi_perform(multi, &running) != CURLM_OK) return CURLE_FAILED_INIT;
        if (running == 0) {
            CURLcode result = CURLE_OK;
            int queued = 0;
            // All queued messages are drained; with one handle, the DONE message carries this
            // transfer's result.
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued))
                if (msg->msg == CURLMSG_DONE) result = msg->data.result;
            return result;
        }
        if (!connected && hasConnected(h)) {
            // The silence clock restarts at connection, so time spent connecting is not counted
            // against the read budget.
            connected = true;
            transfer.lastActivity = Clock::now();
        }
        if (connected && Clock::now() - transfer.lastActivity >= readBudget)
            raise(Error::Kind::ReadTimeout, kReadTimedOut);
        // Waits at most 20 ms for activity, so silence is noticed soon after the budget runs out.
        // With readTimeoutMs 1000 the throw comes about 1000 to 1020 ms after the last activity.
        curl_multi_poll(multi, nullptr, 0, 20, nullptr);
    }
}

// Each failure as its fixed text.
[[noreturn]] void raiseFailure(CURLcode result, CURL* h, const QUrl& url, const char* errorText) {
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST: raise(Error::Kind::Socket, "Socket Error: host not found (" + url.host() + ").");
    case CURLE_COULDNT_CONNECT:
        raise(Error::Kind::Socket, "Socket Error: connection refused (" + hostText(url) + ").");
    case CURLE_OPERATION_TIMEDOUT:
        // A libcurl time-out after connecting counts as a read time-out; before connecting, as a
        // connect time-out.
        if (hasConnected(h)) raise(Error::Kind::ReadTimeout, kReadTimedOut);
        raise(Error::Kind::ConnectTimeout, kConnectTimedOut);
    case CURLE_SEND_ERROR:
        raise(Error::Kind::Socket, "Socket Error: the request could not be sent (" + hostText(url) + ").");
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        raise(Error::Kind::Socket, "Socket Error: connection closed by the server (" + hostText(url) + ").");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        raise(Error::Kind::Tls, "TLS error: the service's certificate could not be verified (" +
                                    QString::fromLocal8Bit(errorText[0] ? errorText : curl_easy_strerror(result)) + ").");
    default:
        raise(Error::Kind::Other, "HTTP error: " + QString::fromLocal8Bit(curl_easy_strerror(result)) + ".");
    }
}

}  // namespace

Response HttpClient::send(const Request& request) const {
    initialiseOnce();
    const QUrl url = checkedUrl(request.url);
    // The headers are checked before any handle is made, so a bad header throws first.
    const HeaderList headers = headerList(request.headers);
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi) raise(Error::Kind::Other, "Could not start an HTTP transfer.");

    Transfer transfer;
    // The encoded URL, the CA path and the upper-cased method are held as QByteArrays here, so the
    // pointers given to libcurl stay valid until send returns.
    Setup setup{url.toEncoded(), request.caFile.toLocal8Bit(), request.method.toUpper()};
    configure(easy.get(), request, setup, headers.get(), transfer);
    const CURLcode result = drive(multi.get(), easy.get(), transfer, request.readTimeoutMs);
    if (result != CURLE_OK) raiseFailure(result, easy.get(), url, setup.errorText);

    long status = 0;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
    // Any status, 4xx and 5xx included, comes back as a Response.
    transfer.response.status = static_cast<int>(status);
    return std::move(transfer.response);
}

}  // namespace net
