#pragma once

// An HTTP/1.1 server on the loopback address, on a thread of its own, for tests of HTTP clients that
// block (they wait on their thread while this one answers). Each path gets a scripted reply; the
// server records every request (method, path, headers, body) and the most requests it held open at
// once.
//
// A reply can be held until the test releases it, and a streamed reply (chunked transfer encoding)
// can stop before any of its pieces until the test releases that piece, so a test decides when
// what arrives without waiting on the clock. Unscripted paths answer 404.
//
// All methods are callable from any thread. The server's thread, like any Qt thread with an event
// loop, needs an application object: the constructor makes one (a QCoreApplication kept for the life
// of the process) when the test program has none yet.

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tulvo {

// The test program's application object: the one that exists, else a QCoreApplication made now.
QCoreApplication* httpTestApplication();

class FakeHttpServer {
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        std::vector<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // The first header of that name (case-insensitive); empty when there is none.
        QByteArray header(const QByteArray& name) const;
        bool hasHeader(const QByteArray& name) const;
    };

    struct Piece {
        QByteArray bytes;
        // Not sent until the test has released it (releasePiece).
        bool waits = false;
    };

    struct Reply {
        int status = 200;
        std::vector<std::pair<QByteArray, QByteArray>> headers;
        // Sent whole with a Content-Length, unless `pieces` is not empty.
        QByteArray body;
        // Sent one by one in chunked transfer encoding.
        std::vector<Piece> pieces;
        // Nothing is sent until the test releases the path's next held reply (releaseReply).
        bool held = false;
        // The connection is closed after the pieces, before the end of the body it announced.
        bool dropsAfterPieces = false;
    };

    FakeHttpServer();
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    // "http://127.0.0.1:<port>" and that with the path.
    QString origin() const;
    QUrl url(const QString& path) const;

    // Every request to the path gets this reply.
    void route(const QByteArray& path, Reply reply);
    // Every request to the path gets the reply the function makes of it (called on the server's
    // thread, one request at a time).
    void route(const QByteArray& path, std::function<Reply(const Request&)> responder);

    // Sends the oldest held reply (one that waits or the next to come).
    void releaseReply();
    // Lets the next waiting piece of any stream go.
    void releasePiece();

    std::vector<Request> requests() const;
    int requestCount() const;
    // The most requests that had been read and not yet fully answered, at one time.
    int maxConcurrent() const;
    // Requests read and not yet fully answered, now.
    int openRequests() const;

    // Block until so many requests have been read, or 10 seconds of real time (a guard against a
    // hang, never a pause); false on the guard.
    bool waitForRequests(int count) const;
    bool waitForOpenRequests(int count) const;
    // Block until no request is open (every one answered, or given up by its client).
    bool waitUntilIdle() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

// A chunk of server-sent events: each data text as one "data: <text>\n\n" event.
QByteArray serverSentEvents(const std::vector<QByteArray>& data);

} // namespace tulvo
