#pragma once

// A small HTTP server on a loopback address for the link fetch tests: it answers each path with a
// scripted response, records every request it reads, and can hold a path's answers until the test
// releases them (or forever). Lives on the test's thread: wait for answers with waitUntil(), which
// keeps the thread's events flowing.

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QImage>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo::link_testing {

inline QCoreApplication* application()
{
    if (QCoreApplication::instance()) return QCoreApplication::instance();
    static int argc = 1;
    static char name[] = "tulvo_linkpreview_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return &app;
}

// Runs the thread's events until `done` holds or five seconds have passed; whether it holds.
inline bool waitUntil(const std::function<bool()>& done, int milliseconds = 5000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline QByteArray pngBytes(int width, int height, QColor color = Qt::red)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Response {
    int status = 200;
    QByteArray body;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    // Not answered until release() (or never).
    bool hold = false;
};

inline Response page(const QByteArray& html)
{
    return {200, html, {{"Content-Type", "text/html; charset=utf-8"}}};
}
inline Response image(const QByteArray& bytes)
{
    return {200, bytes, {{"Content-Type", "image/png"}}};
}
inline Response redirect(const QByteArray& location, int status = 302)
{
    return {status, {}, {{"Location", location}}};
}

struct Request {
    QByteArray path;
    QByteArray head;
};

class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(const QHostAddress& address = QHostAddress::LocalHost)
    {
        application();
        m_listening = m_server.listen(address, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    bool isListening() const { return m_listening; }
    quint16 port() const { return m_server.serverPort(); }
    QString origin() const
    {
        return QStringLiteral("http://%1:%2").arg(m_server.serverAddress().toString()).arg(port());
    }
    QUrl url(const QString& path) const { return QUrl(origin() + path); }

    // Unscripted paths answer 404.
    void route(const QByteArray& path, Response response) { m_routes[path] = std::move(response); }

    // Answers the held requests for `path` with its response, which holds no more.
    void release(const QByteArray& path)
    {
        m_routes[path].hold = false;
        auto held = std::move(m_held);
        for (auto& [socket, heldPath] : held) {
            if (heldPath == path && socket)
                answer(socket, path);
            else
                m_held.emplace_back(socket, heldPath);
        }
    }

    const std::vector<Request>& requests() const { return m_requests; }
    std::vector<QByteArray> paths() const
    {
        std::vector<QByteArray> paths;
        for (const Request& request : m_requests)
            paths.push_back(request.path);
        return paths;
    }
    int hits(const QByteArray& path) const
    {
        int count = 0;
        for (const Request& request : m_requests)
            count += request.path == path ? 1 : 0;
        return count;
    }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray head = buffer.left(end);
        buffer.clear();
        const QList<QByteArray> requestLine = head.split('\n').value(0).trimmed().split(' ');
        const QByteArray path = requestLine.value(1);
        m_requests.push_back({path, head});
        if (m_routes.contains(path) && m_routes[path].hold) {
            m_held.emplace_back(socket, path);
            return;
        }
        answer(socket, path);
    }

    void answer(QTcpSocket* socket, const QByteArray& path)
    {
        const Response response =
            m_routes.value(path, Response{404, "not here", {{"Content-Type", "text/plain"}}});
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + " Scripted\r\n";
        for (const auto& [name, value] : response.headers)
            out += name + ": " + value + "\r\n";
        out +=
            "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
        out += response.body;
        socket->write(out);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    bool m_listening = false;
    QMap<QByteArray, Response> m_routes;
    std::map<QTcpSocket*, QByteArray> m_buffers;
    std::vector<std::pair<QPointer<QTcpSocket>, QByteArray>> m_held;
    std::vector<Request> m_requests;
};

// Answers that arrive on another thread, collected for the test's thread.
template <typename Value> class Answers {
public:
    std::function<void(Value)> callback()
    {
        return [this](Value value) {
            const std::lock_guard lock(m_mutex);
            m_values.push_back(std::move(value));
        };
    }
    std::size_t count() const
    {
        const std::lock_guard lock(m_mutex);
        return m_values.size();
    }
    bool waitFor(std::size_t count, int milliseconds = 5000)
    {
        return waitUntil([&] { return this->count() >= count; }, milliseconds);
    }
    Value at(std::size_t index) const
    {
        const std::lock_guard lock(m_mutex);
        return m_values.at(index);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Value> m_values;
};

} // namespace tulvo::link_testing
