#include "network/CurlHttpClient.h"

#include "core/Clock.h"
#include "network/HttpLineSplitter.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>

namespace tulvo {

namespace curl_http_detail {

// Why an exchange was ended from outside before its reply finished.
enum class EndReason { none, cancelled, timedOut };

HttpError errorFor(EndReason reason)
{
    if (reason == EndReason::cancelled)
        return {HttpError::Kind::cancelled, QStringLiteral("The request was cancelled.")};
    return {HttpError::Kind::timedOut, QStringLiteral("The service did not answer in time.")};
}

HttpError tooLargeError(qint64 limit)
{
    const QString size = limit >= (1 << 20) ? QStringLiteral("%1 MB").arg(double(limit) / (1 << 20), 0, 'g', 3)
                                            : QStringLiteral("%1 KB").arg(double(limit) / 1024, 0, 'g', 3);
    return {HttpError::Kind::tooLarge,
            QStringLiteral("The service sent a reply larger than %1; the rest was not read.").arg(size)};
}

// The longest a wait for the connection lasts before the exchange looks at its limits again; a stop
// or the total limit wakes it at once.
constexpr int kLongestPollMs = 1000;

// What ends a wait from another thread (the stop token, the clock's total limit): the reason, and a
// wake-up of the transfer while it still exists.
struct Wake {
    std::mutex mutex;
    CURLM* multi = nullptr;
    std::atomic<EndReason> reason{EndReason::none};

    void end(EndReason why)
    {
        EndReason expected = EndReason::none;
        reason.compare_exchange_strong(expected, why);
        const std::lock_guard lock(mutex);
        if (multi) curl_multi_wakeup(multi);
    }
};

// One exchange, touched only by the thread that runs it (libcurl calls back on that thread).
struct Transfer {
    Transfer(const HttpRequest& request, const HttpLineHandler& onLine) : request(request), onLine(onLine) {}

    const HttpRequest& request;
    const HttpLineHandler& onLine;
    HttpLineSplitter splitter;

    std::optional<int> status;
    bool headersDone = false;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The body's bytes that count against the request's limit, streamed pieces included.
    qint64 bodyBytes = 0;
    // The reply was ended here: an error page read far enough, or a body past the limit.
    enum class Cut { no, errorBodyFull, tooLarge } cut = Cut::no;
    std::chrono::steady_clock::time_point lastData = std::chrono::steady_clock::now();

    bool streams() const { return bool(onLine); }
    bool success() const { return status && *status >= 200 && *status <= 299; }
    // A failed streamed reply keeps only the start of its body; every other body counts in full.
    bool keepsErrorBody() const { return streams() && !success(); }

    // The reply's headers have ended: a body announced past the limit is not waited for.
    bool headersEnded()
    {
        if (!status || *status < 200) return true; // an interim reply; the real one follows
        headersDone = true;
        if (keepsErrorBody()) return true;
        for (const auto& [name, value] : headers) {
            bool ok = false;
            const qint64 announced = value.trimmed().toLongLong(&ok);
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0 && ok &&
                announced > request.bodyLimit) {
                cut = Cut::tooLarge;
                return false;
            }
        }
        return true;
    }

    bool header(QByteArrayView line)
    {
        lastData = std::chrono::steady_clock::now();
        while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
            line.chop(1);
        if (line.startsWith("HTTP/")) {
            // A new reply (after an interim one): its status and headers replace the last one's.
            const QList<QByteArray> parts = line.toByteArray().split(' ');
            bool ok = false;
            const int code = parts.size() > 1 ? parts[1].toInt(&ok) : 0;
            status = ok ? std::optional(code) : std::nullopt;
            headers.clear();
            return true;
        }
        if (line.isEmpty()) return headersEnded();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) return true;
        headers.emplace_back(line.first(colon).toByteArray(), line.sliced(colon + 1).trimmed().toByteArray());
        return true;
    }

    bool data(QByteArrayView piece)
    {
        lastData = std::chrono::steady_clock::now();
        if (keepsErrorBody()) {
            const qint64 room = std::max<qint64>(0, request.errorBodyLimit - body.size());
            body += piece.first(std::min<qint64>(piece.size(), room));
            // Enough of an error page: the rest is not read.
            if (body.size() < request.errorBodyLimit) return true;
            cut = Cut::errorBodyFull;
            return false;
        }
        bodyBytes += piece.size();
        if (bodyBytes > request.bodyLimit) {
            cut = Cut::tooLarge;
            return false;
        }
        if (streams())
            splitter.feed(piece, onLine);
        else
            body += piece;
        return true;
    }
};

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* transfer)
{
    const std::size_t bytes = size * count;
    return static_cast<Transfer*>(transfer)->header(QByteArrayView(data, qsizetype(bytes))) ? bytes : 0;
}

std::size_t onData(char* data, std::size_t size, std::size_t count, void* transfer)
{
    const std::size_t bytes = size * count;
    return static_cast<Transfer*>(transfer)->data(QByteArrayView(data, qsizetype(bytes))) ? bytes : 0;
}

void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace curl_http_detail

using namespace curl_http_detail;

CurlHttpClient::CurlHttpClient(std::shared_ptr<const Clock> clock, Options options)
    : m_clock(std::move(clock)), m_options(options)
{
    initialiseOnce();
}

CurlHttpClient::CurlHttpClient(std::shared_ptr<const Clock> clock) : CurlHttpClient(std::move(clock), Options{}) {}

CurlHttpClient::~CurlHttpClient() = default;

std::expected<HttpResponse, HttpError> CurlHttpClient::send(const HttpRequest& request,
                                                            const HttpLineHandler& onLine, std::stop_token stop)
{
    if (stop.stop_requested()) return std::unexpected(errorFor(EndReason::cancelled));
    const QByteArray url = request.url.toEncoded();
    const QString scheme = request.url.scheme().toLower();
    if (!request.url.isValid() || (scheme != u"http" && scheme != u"https") || request.url.host().isEmpty()) {
        return std::unexpected(HttpError{HttpError::Kind::transport,
                                         QStringLiteral("The address cannot be used: %1")
                                             .arg(request.url.toDisplayString(QUrl::RemoveUserInfo))});
    }

    Transfer transfer(request, onLine);
    CURL* easy = curl_easy_init();
    curl_slist* headerList = nullptr;
    for (const auto& [name, value] : request.headers)
        headerList = curl_slist_append(headerList, (name + ": " + value).constData());
    // A large body is sent at once rather than after a "100 Continue" round trip.
    headerList = curl_slist_append(headerList, "Expect:");
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Nothing of the environment's proxies, no redirect followed, no cookie engine, no cache.
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Compressed bodies are taken and unpacked; the limit counts what they unpack to.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.constData());
    if (!request.body.isEmpty() || request.method == "POST" || request.method == "PUT") {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.constData());
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    // Each piece handed on is small, so a line handler sees lines as they come.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 64L * 1024);

    CURLM* multi = curl_multi_init();
    curl_multi_add_handle(multi, easy);
    const auto wake = std::make_shared<Wake>();
    wake->multi = multi;
    const Cancellable totalLimit =
        m_clock->schedule(m_options.totalTimeoutSeconds, [wake] { wake->end(EndReason::timedOut); });
    std::optional<CURLcode> result;
    {
        const std::stop_callback onStop(stop, [wake] { wake->end(EndReason::cancelled); });
        for (;;) {
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE) result = message->data.result;
            }
            if (result || !running || wake->reason.load() != EndReason::none) break;
            const auto quiet = std::chrono::steady_clock::now() - transfer.lastData;
            if (quiet >= m_options.idleTimeout) {
                wake->end(EndReason::timedOut);
                break;
            }
            const auto untilIdle =
                std::chrono::duration_cast<std::chrono::milliseconds>(m_options.idleTimeout - quiet).count();
            curl_multi_poll(multi, nullptr, 0, int(std::clamp<long long>(untilIdle, 1, kLongestPollMs)), nullptr);
        }
    }
    totalLimit.cancel();
    {
        const std::lock_guard lock(wake->mutex);
        wake->multi = nullptr;
    }
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    curl_easy_cleanup(easy);
    curl_slist_free_all(headerList);

    if (const EndReason reason = wake->reason.load(); reason != EndReason::none)
        return std::unexpected(errorFor(reason));
    if (transfer.cut == Transfer::Cut::tooLarge) return std::unexpected(tooLargeError(request.bodyLimit));
    if (transfer.cut == Transfer::Cut::no && result && *result != CURLE_OK) {
        const QString detail = errorText[0] ? QString::fromUtf8(errorText) : QString::fromUtf8(curl_easy_strerror(*result));
        return std::unexpected(HttpError{HttpError::Kind::transport, detail});
    }
    if (!transfer.status || !transfer.headersDone) {
        return std::unexpected(
            HttpError{HttpError::Kind::transport, QStringLiteral("The service closed the connection without an answer.")});
    }
    HttpResponse response;
    response.status = *transfer.status;
    response.headers = std::move(transfer.headers);
    response.body = std::move(transfer.body);
    if (transfer.streams() && response.isSuccess()) transfer.splitter.finish(onLine);
    return response;
}

} // namespace tulvo
