#include "network/QtHttpClient.h"

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "network/HttpLineSplitter.h"
#include "network/PrivateNetworkAccess.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <set>

namespace tulvo {

namespace qt_http_detail {

// Why an exchange was ended from outside before its reply finished.
enum class EndReason { cancelled, timedOut, closed };

HttpError errorFor(EndReason reason)
{
    switch (reason) {
    case EndReason::cancelled:
        return {HttpError::Kind::cancelled, QStringLiteral("The request was cancelled.")};
    case EndReason::timedOut:
        return {HttpError::Kind::timedOut, QStringLiteral("The service did not answer in time.")};
    case EndReason::closed: break;
    }
    return {HttpError::Kind::transport, QStringLiteral("The connection was closed.")};
}

// Failures of the transport or the protocol, as opposed to an HTTP status that the server chose.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= 1 && code < 200) || (code >= 300 && code < 400);
}

// One exchange, shared by the waiting caller and the network thread. The caller reads the fields
// under `mutex`; the reply pointer is touched on the network thread only.
struct Exchange {
    HttpRequest request;
    bool streams = false;

    std::mutex mutex;
    std::condition_variable changed;
    // Body pieces of a streamed 2xx reply that the caller has not taken yet.
    std::deque<QByteArray> pieces;
    std::optional<int> status;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool finished = false;
    std::optional<HttpError> error;
    std::optional<EndReason> endReason;

    QNetworkReply* reply = nullptr; // network thread only
    Cancellable totalLimit;
};

} // namespace qt_http_detail

using namespace qt_http_detail;

class QtHttpClient::Impl {
public:
    Impl(std::shared_ptr<const Clock> clock, Options options) : m_clock(std::move(clock)), m_options(options)
    {
        m_thread.setObjectName(QStringLiteral("tulvo.network"));
        m_thread.start();
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_context, [this] { m_manager = PrivateNetworkAccess::makeManager(); },
            Qt::BlockingQueuedConnection);
    }

    ~Impl()
    {
        m_lifetime.end();
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                const std::set<std::shared_ptr<Exchange>> live = m_live;
                for (const auto& exchange : live)
                    end(exchange, EndReason::closed);
                m_manager.reset();
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        delete m_context;
    }

    std::expected<HttpResponse, HttpError> send(const HttpRequest& request, const HttpLineHandler& onLine,
                                                std::stop_token stop)
    {
        if (QThread::currentThread() == &m_thread) {
            return std::unexpected(
                HttpError{HttpError::Kind::transport,
                          QStringLiteral("HTTP exchanges cannot wait on the network thread.")});
        }
        if (stop.stop_requested()) return std::unexpected(errorFor(EndReason::cancelled));

        auto exchange = std::make_shared<Exchange>();
        exchange->request = request;
        exchange->streams = bool(onLine);
        QMetaObject::invokeMethod(m_context, [this, exchange] { start(exchange); });
        const std::weak_ptr<Exchange> weak = exchange;
        exchange->totalLimit = m_clock->schedule(m_options.totalTimeoutSeconds, m_lifetime,
                                                 [this, weak] { endSoon(weak, EndReason::timedOut); });
        const std::stop_callback onStop(stop, [this, weak] { endSoon(weak, EndReason::cancelled); });

        HttpLineSplitter splitter;
        std::unique_lock lock(exchange->mutex);
        for (;;) {
            exchange->changed.wait(lock, [&] { return exchange->finished || !exchange->pieces.empty(); });
            if (!exchange->pieces.empty()) {
                std::deque<QByteArray> pieces;
                pieces.swap(exchange->pieces);
                lock.unlock();
                for (const QByteArray& piece : pieces)
                    splitter.feed(piece, onLine);
                lock.lock();
                continue;
            }
            break;
        }
        exchange->totalLimit.cancel();
        if (exchange->error) return std::unexpected(*exchange->error);
        HttpResponse response;
        response.status = exchange->status.value_or(0);
        response.headers = std::move(exchange->headers);
        response.body = std::move(exchange->body);
        lock.unlock();
        if (exchange->streams && response.isSuccess()) splitter.finish(onLine);
        return response;
    }

private:
    // Network thread.
    void start(const std::shared_ptr<Exchange>& exchange)
    {
        if (!m_manager) return finish(exchange, errorFor(EndReason::closed));
        {
            const std::lock_guard lock(exchange->mutex);
            if (exchange->endReason) {
                exchange->finished = true;
                exchange->error = errorFor(*exchange->endReason);
                exchange->changed.notify_all();
                return;
            }
        }
        const HttpRequest& request = exchange->request;
        QNetworkRequest networkRequest(request.url);
        PrivateNetworkAccess::configure(networkRequest);
        networkRequest.setTransferTimeout(int(m_options.idleTimeout.count()));
        for (const auto& [name, value] : request.headers)
            networkRequest.setRawHeader(name, value);
        QNetworkReply* reply = m_manager->sendCustomRequest(networkRequest, request.method, request.body);
        exchange->reply = reply;
        m_live.insert(exchange);
        QObject::connect(reply, &QNetworkReply::readyRead, m_context, [this, exchange] { read(exchange); });
        QObject::connect(reply, &QNetworkReply::finished, m_context,
                         [this, exchange] { replyFinished(exchange); });
    }

    // Network thread: the status and headers, once they have come.
    static void takeHead(Exchange& exchange, QNetworkReply& reply)
    {
        if (exchange.status) return;
        const QVariant code = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!code.isValid()) return;
        exchange.status = code.toInt();
        for (const auto& [name, value] : reply.rawHeaderPairs())
            exchange.headers.emplace_back(name, value);
    }

    void read(const std::shared_ptr<Exchange>& exchange)
    {
        QNetworkReply* reply = exchange->reply;
        if (!reply) return;
        // An aborted reply (the transfer time-out) is closed: nothing more to read.
        const QByteArray data = reply->isOpen() ? reply->readAll() : QByteArray();
        bool bodyFull = false;
        {
            const std::lock_guard lock(exchange->mutex);
            takeHead(*exchange, *reply);
            const bool success = exchange->status && *exchange->status >= 200 && *exchange->status <= 299;
            if (exchange->streams && success) {
                exchange->pieces.push_back(data);
                exchange->changed.notify_all();
                return;
            }
            if (!exchange->streams) {
                exchange->body += data;
                return;
            }
            const qint64 limit = exchange->request.errorBodyLimit;
            const qint64 room = std::max<qint64>(0, limit - exchange->body.size());
            exchange->body += data.first(std::min<qint64>(data.size(), room));
            bodyFull = exchange->body.size() >= limit;
        }
        // Enough of an error page: the rest is not read.
        if (bodyFull) finish(exchange, std::nullopt);
    }

    void replyFinished(const std::shared_ptr<Exchange>& exchange)
    {
        QNetworkReply* reply = exchange->reply;
        if (!reply) return;
        read(exchange);
        if (!exchange->reply) return;
        std::optional<HttpError> error;
        {
            const std::lock_guard lock(exchange->mutex);
            takeHead(*exchange, *reply);
            if (exchange->endReason) {
                error = errorFor(*exchange->endReason);
            } else if (reply->error() == QNetworkReply::OperationCanceledError ||
                       reply->error() == QNetworkReply::TimeoutError) {
                // The transfer time-out aborts the reply: no data came for the idle time.
                error = errorFor(EndReason::timedOut);
            } else if (isTransportFailure(reply->error()) || !exchange->status) {
                error = HttpError{HttpError::Kind::transport, reply->errorString()};
            }
        }
        finish(exchange, error);
    }

    // Network thread: ends the exchange and wakes the caller.
    void finish(const std::shared_ptr<Exchange>& exchange, std::optional<HttpError> error)
    {
        QNetworkReply* reply = std::exchange(exchange->reply, nullptr);
        m_live.erase(exchange);
        if (reply) {
            QObject::disconnect(reply, nullptr, m_context, nullptr);
            if (reply->isRunning()) reply->abort();
            reply->deleteLater();
        }
        const std::lock_guard lock(exchange->mutex);
        if (exchange->finished) return;
        exchange->finished = true;
        exchange->error = std::move(error);
        exchange->changed.notify_all();
    }

    // Network thread.
    void end(const std::shared_ptr<Exchange>& exchange, EndReason reason)
    {
        {
            const std::lock_guard lock(exchange->mutex);
            if (exchange->finished || exchange->endReason) return;
            exchange->endReason = reason;
        }
        // Not started yet: start() sees the reason.
        if (!exchange->reply) return;
        finish(exchange, errorFor(reason));
    }

    // Any thread.
    void endSoon(const std::weak_ptr<Exchange>& weak, EndReason reason)
    {
        if (const auto exchange = weak.lock()) {
            {
                const std::lock_guard lock(exchange->mutex);
                if (exchange->finished || exchange->endReason) return;
            }
            QMetaObject::invokeMethod(m_context, [this, exchange, reason] { end(exchange, reason); });
        }
    }

    std::shared_ptr<const Clock> m_clock;
    Options m_options;
    QThread m_thread;
    QObject* m_context = nullptr;                     // lives on m_thread
    std::unique_ptr<QNetworkAccessManager> m_manager; // network thread only
    std::set<std::shared_ptr<Exchange>> m_live;       // network thread only
    Lifetime m_lifetime; // last: the time limits never fire into a client that is gone
};

QtHttpClient::QtHttpClient(std::shared_ptr<const Clock> clock, Options options)
    : m_impl(std::make_unique<Impl>(std::move(clock), options))
{
}

QtHttpClient::QtHttpClient(std::shared_ptr<const Clock> clock) : QtHttpClient(std::move(clock), Options{}) {}

QtHttpClient::~QtHttpClient() = default;

std::expected<HttpResponse, HttpError> QtHttpClient::send(const HttpRequest& request,
                                                          const HttpLineHandler& onLine, std::stop_token stop)
{
    return m_impl->send(request, onLine, std::move(stop));
}

} // namespace tulvo
