#include "fakes/FakeHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace tulvo {

namespace fake_http_detail {

struct Connection {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    bool headRead = false;
    qsizetype bodyLength = 0;
    FakeHttpServer::Request request;
    FakeHttpServer::Reply reply;
    std::size_t nextPiece = 0;
    bool open = false; // read in full, not yet fully answered
    QMetaObject::Connection reading;
};

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    default: return "Scripted";
    }
}

} // namespace fake_http_detail

using namespace fake_http_detail;

QCoreApplication* httpTestApplication()
{
    if (QCoreApplication::instance()) return QCoreApplication::instance();
    static int argc = 1;
    static char name[] = "tulvo_http_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return &application;
}

QByteArray FakeHttpServer::Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

bool FakeHttpServer::Request::hasHeader(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

class FakeHttpServer::Impl {
public:
    Impl()
    {
        httpTestApplication();
        m_thread.start();
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                m_server = new QTcpServer(m_context);
                m_server->listen(QHostAddress::LocalHost, 0);
                m_port = m_server->serverPort();
                QObject::connect(m_server, &QTcpServer::newConnection, m_context, [this] { accept(); });
            },
            Qt::BlockingQueuedConnection);
    }

    ~Impl()
    {
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                std::vector<QPointer<QTcpSocket>> sockets;
                for (auto& [socket, connection] : m_connections)
                    sockets.push_back(connection->socket);
                for (const QPointer<QTcpSocket>& socket : sockets) {
                    if (socket) socket->abort();
                }
                m_connections.clear();
                delete m_server;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        delete m_context;
    }

    quint16 port() const { return m_port; }

    void route(const QByteArray& path, std::function<Reply(const Request&)> responder)
    {
        const std::lock_guard lock(m_mutex);
        m_routes[path] = std::move(responder);
    }

    void releaseReply()
    {
        {
            const std::lock_guard lock(m_mutex);
            ++m_replyReleases;
        }
        QMetaObject::invokeMethod(m_context, [this] { pump(); });
    }

    void releasePiece()
    {
        {
            const std::lock_guard lock(m_mutex);
            ++m_pieceReleases;
        }
        QMetaObject::invokeMethod(m_context, [this] { pump(); });
    }

    std::vector<Request> requests() const
    {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }

    int maxConcurrent() const
    {
        const std::lock_guard lock(m_mutex);
        return m_maxOpen;
    }

    int openRequests() const
    {
        const std::lock_guard lock(m_mutex);
        return m_open;
    }

    bool waitFor(const std::function<bool()>& condition) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), condition);
    }

    int requestCountLocked() const { return int(m_requests.size()); }
    int openLocked() const { return m_open; }

private:
    // Server thread from here on.
    void accept()
    {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            auto connection = std::make_shared<Connection>();
            connection->socket = socket;
            m_connections[socket] = connection;
            connection->reading =
                QObject::connect(socket, &QTcpSocket::readyRead, m_context, [this, socket] { read(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, m_context, [this, socket] { gone(socket); });
        }
    }

    void gone(QTcpSocket* socket)
    {
        const auto found = m_connections.find(socket);
        if (found != m_connections.end()) {
            close(*found->second);
            m_connections.erase(found);
        }
        std::erase_if(m_held, [socket](const auto& connection) { return connection->socket == socket; });
        std::erase_if(m_waitingPiece,
                      [socket](const auto& connection) { return connection->socket == socket; });
        socket->deleteLater();
    }

    void read(QTcpSocket* socket)
    {
        const auto found = m_connections.find(socket);
        if (found == m_connections.end()) return;
        const std::shared_ptr<Connection> connection = found->second;
        connection->buffer += socket->readAll();
        if (!connection->headRead) {
            const qsizetype end = connection->buffer.indexOf("\r\n\r\n");
            if (end < 0) return;
            const QList<QByteArray> lines = connection->buffer.left(end).split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            connection->request.method = requestLine.value(0);
            connection->request.path = requestLine.value(1);
            for (qsizetype index = 1; index < lines.size(); ++index) {
                const QByteArray line = lines[index].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0) continue;
                connection->request.headers.emplace_back(line.left(colon).trimmed(),
                                                         line.mid(colon + 1).trimmed());
            }
            connection->bodyLength = connection->request.header("Content-Length").toLongLong();
            connection->buffer.remove(0, end + 4);
            connection->headRead = true;
        }
        if (connection->buffer.size() < connection->bodyLength) return;
        connection->request.body = connection->buffer.left(connection->bodyLength);
        connection->buffer.clear();
        disconnectReading(*connection);

        std::function<Reply(const Request&)> responder;
        {
            const std::lock_guard lock(m_mutex);
            m_requests.push_back(connection->request);
            responder =
                m_routes.contains(connection->request.path) ? m_routes[connection->request.path] : nullptr;
            connection->open = true;
            ++m_open;
            m_maxOpen = std::max(m_maxOpen, m_open);
        }
        m_changed.notify_all();
        connection->reply = responder
                                ? responder(connection->request)
                                : Reply{404, {{"Content-Type", "text/plain"}}, "not here", {}, false, false};
        if (connection->reply.held) {
            m_held.push_back(connection);
            pump();
            return;
        }
        answer(connection);
    }

    void disconnectReading(Connection& connection) { QObject::disconnect(connection.reading); }

    void answer(const std::shared_ptr<Connection>& connection)
    {
        QTcpSocket* socket = connection->socket;
        if (!socket) return;
        const Reply& reply = connection->reply;
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
        for (const auto& [name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        if (reply.pieces.empty()) {
            head +=
                "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
            socket->write(head + reply.body);
            finish(connection);
            return;
        }
        if (reply.dropsAfterPieces) {
            // A body announced longer than what comes before the connection ends.
            qsizetype length = 1000;
            for (const Piece& piece : reply.pieces)
                length += piece.bytes.size();
            head += "Content-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
        } else {
            head += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        }
        socket->write(head);
        socket->flush();
        stream(connection);
    }

    // Sends pieces until one waits for the test, or the end.
    void stream(const std::shared_ptr<Connection>& connection)
    {
        QTcpSocket* socket = connection->socket;
        if (!socket) return;
        const Reply& reply = connection->reply;
        while (connection->nextPiece < reply.pieces.size()) {
            const Piece& piece = reply.pieces[connection->nextPiece];
            if (piece.waits) {
                const std::lock_guard lock(m_mutex);
                if (m_pieceReleases == 0) {
                    m_waitingPiece.push_back(connection);
                    return;
                }
                --m_pieceReleases;
            }
            ++connection->nextPiece;
            if (piece.bytes.isEmpty()) continue;
            if (reply.dropsAfterPieces)
                socket->write(piece.bytes);
            else
                socket->write(QByteArray::number(piece.bytes.size(), 16) + "\r\n" + piece.bytes + "\r\n");
            socket->flush();
        }
        if (reply.dropsAfterPieces) {
            close(*connection);
            socket->disconnectFromHost();
            return;
        }
        socket->write("0\r\n\r\n");
        finish(connection);
    }

    void finish(const std::shared_ptr<Connection>& connection)
    {
        close(*connection);
        if (connection->socket) connection->socket->disconnectFromHost();
    }

    void close(Connection& connection)
    {
        if (!connection.open) return;
        connection.open = false;
        {
            const std::lock_guard lock(m_mutex);
            --m_open;
        }
        m_changed.notify_all();
    }

    void pump()
    {
        for (;;) {
            std::shared_ptr<Connection> next;
            {
                const std::lock_guard lock(m_mutex);
                if (m_replyReleases > 0 && !m_held.empty()) {
                    --m_replyReleases;
                    next = m_held.front();
                    m_held.pop_front();
                }
            }
            if (!next) break;
            answer(next);
        }
        for (;;) {
            std::shared_ptr<Connection> next;
            {
                const std::lock_guard lock(m_mutex);
                if (m_pieceReleases > 0 && !m_waitingPiece.empty()) {
                    next = m_waitingPiece.front();
                    m_waitingPiece.pop_front();
                }
            }
            if (!next) break;
            stream(next);
        }
    }

    QThread m_thread;
    QObject* m_context = nullptr;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    std::map<QTcpSocket*, std::shared_ptr<Connection>> m_connections;
    std::deque<std::shared_ptr<Connection>> m_held;
    std::deque<std::shared_ptr<Connection>> m_waitingPiece;

    mutable std::mutex m_mutex; // guards the members below
    mutable std::condition_variable m_changed;
    std::map<QByteArray, std::function<Reply(const Request&)>> m_routes;
    std::vector<Request> m_requests;
    int m_replyReleases = 0;
    int m_pieceReleases = 0;
    int m_open = 0;
    int m_maxOpen = 0;
};

FakeHttpServer::FakeHttpServer() : m_impl(std::make_unique<Impl>()) {}

FakeHttpServer::~FakeHttpServer() = default;

QString FakeHttpServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_impl->port());
}

QUrl FakeHttpServer::url(const QString& path) const
{
    return QUrl(origin() + path);
}

void FakeHttpServer::route(const QByteArray& path, Reply reply)
{
    m_impl->route(path, [reply = std::move(reply)](const Request&) { return reply; });
}

void FakeHttpServer::route(const QByteArray& path, std::function<Reply(const Request&)> responder)
{
    m_impl->route(path, std::move(responder));
}

void FakeHttpServer::releaseReply()
{
    m_impl->releaseReply();
}

void FakeHttpServer::releasePiece()
{
    m_impl->releasePiece();
}

std::vector<FakeHttpServer::Request> FakeHttpServer::requests() const
{
    return m_impl->requests();
}

int FakeHttpServer::requestCount() const
{
    return int(m_impl->requests().size());
}

int FakeHttpServer::maxConcurrent() const
{
    return m_impl->maxConcurrent();
}

int FakeHttpServer::openRequests() const
{
    return m_impl->openRequests();
}

bool FakeHttpServer::waitForRequests(int count) const
{
    return m_impl->waitFor([this, count] { return m_impl->requestCountLocked() >= count; });
}

bool FakeHttpServer::waitForOpenRequests(int count) const
{
    return m_impl->waitFor([this, count] { return m_impl->openLocked() >= count; });
}

bool FakeHttpServer::waitUntilIdle() const
{
    return m_impl->waitFor([this] { return m_impl->openLocked() == 0; });
}

QByteArray serverSentEvents(const std::vector<QByteArray>& data)
{
    QByteArray events;
    for (const QByteArray& text : data)
        events += "data: " + text + "\n\n";
    return events;
}

} // namespace tulvo
