#pragma once

// The program's one HTTP client for services that take credentials (the cloud translation engines):
// a blocking exchange for worker threads, whose reply body comes back whole or, for a streamed reply
// (server-sent events), line by line as it arrives.
//
// What every exchange keeps to, whatever the implementation:
//   - no cookie is sent or kept, nothing is cached;
//   - a redirect (3xx) is never followed: it is the answer, so a credential header never reaches a
//     host the caller did not name;
//   - a stop token aborts the exchange at once (the result is then `cancelled`);
//   - no more of a reply's body is read than the request's `bodyLimit` (the result is then
//     `tooLarge`), so a service cannot fill the program's memory.
// Which hosts may receive credentials over cleartext is the caller's rule (HttpEndpoint.h).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>
#include <limits>
#include <stop_token>
#include <utility>
#include <vector>

namespace tulvo {

struct HttpRequest {
    QByteArray method = QByteArrayLiteral("POST");
    QUrl url;
    // Sent as given, in order.
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The most bytes of the reply's body the caller takes, whole or streamed: a reply that announces a
    // longer body, or sends one, ends the exchange as `tooLarge` once it passes this, without reading
    // the rest. Each use sets what fits it; the default is a bound for replies of a few pages of text.
    qint64 bodyLimit = kDefaultBodyLimit;
    // With a line handler: a reply whose status is outside 200-299 is not streamed; its body is kept
    // in the response, at most this many bytes (the rest is not read and the transfer ends there).
    qint64 errorBodyLimit = std::numeric_limits<qint64>::max();

    static constexpr qint64 kDefaultBodyLimit = 1 << 20;

    bool operator==(const HttpRequest&) const = default;
};

struct HttpResponse {
    int status = 0;
    // The reply's headers, names as the server sent them.
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    // The whole body; with a line handler and a 2xx status, empty (the lines went to the handler).
    QByteArray body;

    // The first header of that name (case-insensitive), or an empty value.
    QByteArray header(QByteArrayView name) const;
    bool isSuccess() const { return status >= 200 && status <= 299; }
};

struct HttpError {
    enum class Kind {
        // The stop token fired.
        cancelled,
        // No data for the idle time-out, or the whole exchange took longer than its limit.
        timedOut,
        // The reply's body is longer than the request's bodyLimit.
        tooLarge,
        // Anything else: no network, host not found, refused, TLS failure, a dropped connection, a
        // URL the client cannot use.
        transport,
    };
    Kind kind = Kind::transport;
    // A description for people (never holds the request's headers or body).
    QString description;

    bool operator==(const HttpError&) const = default;
};

using HttpLineHandler = std::function<void(QByteArrayView line)>;

class HttpClient {
public:
    virtual ~HttpClient() = default;

    // Performs one exchange and blocks until it ends. Called from worker threads, never from the GUI
    // thread. Without `onLine` the reply body is returned whole. With it, a 2xx body is handed to
    // `onLine` on the calling thread, line by line as it arrives (split at "\n", "\r" or "\r\n",
    // without the line end; a last line without an end is handed on too), and the response is
    // returned when the body has ended. Any HTTP status is a response; only transport failures,
    // time-outs and cancellation are errors. Thread-safe: exchanges may run at once.
    virtual std::expected<HttpResponse, HttpError>
    send(const HttpRequest& request, const HttpLineHandler& onLine, std::stop_token stop) = 0;

protected:
    HttpClient() = default;
    HttpClient(const HttpClient&) = default;
    HttpClient& operator=(const HttpClient&) = default;
};

} // namespace tulvo
