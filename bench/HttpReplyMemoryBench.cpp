// A translation engine that answers with an endless body (a gigabyte streamed as server-sent events)
// costs the program no more memory than the translation's reply limit: the HTTP client stops reading
// there and says the reply was too large. Reported: the peak resident set's growth over one exchange,
// and how much the server got out before the client hung up.

#include "core/Clock.h"
#include "network/CurlHttpClient.h"
#include "translation/CloudWireFormat.h"

#include "BenchMemory.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>

using namespace tulvo;

namespace {

constexpr qint64 kAnnouncedBytes = qint64(1) << 30;

// Streams `kAnnouncedBytes` of events in chunks to every request, writing only as the socket drains,
// so the server itself holds a chunk or two at a time.
class EndlessServer {
public:
    EndlessServer()
    {
        m_thread.start();
        m_context->moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            m_context, [this] { listen(); }, Qt::BlockingQueuedConnection);
    }
    ~EndlessServer()
    {
        QMetaObject::invokeMethod(
            m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        delete m_context;
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/v1/chat/completions").arg(m_port)); }
    qint64 sent() const { return m_sent.load(); }

private:
    void listen()
    {
        m_server = new QTcpServer;
        m_server->listen(QHostAddress::LocalHost);
        m_port = m_server->serverPort();
        QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
            while (QTcpSocket* socket = m_server->nextPendingConnection())
                serve(socket);
        });
    }

    void serve(QTcpSocket* socket)
    {
        auto request = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        auto written = std::make_shared<qint64>(0);
        const auto pump = [this, socket, written] {
            static const QByteArray chunk = [] {
                QByteArray events;
                while (events.size() < 64 * 1024)
                    events += "data: {\"choices\":[{\"delta\":{\"content\":\"word \"}}]}\n\n";
                return QByteArray::number(events.size(), 16) + "\r\n" + events + "\r\n";
            }();
            while (socket->state() == QAbstractSocket::ConnectedState &&
                   socket->bytesToWrite() < 256 * 1024 && *written < kAnnouncedBytes) {
                const qint64 taken = socket->write(chunk);
                if (taken <= 0) return;
                *written += taken;
                m_sent.fetch_add(taken);
            }
            if (*written >= kAnnouncedBytes && socket->bytesToWrite() == 0) socket->write("0\r\n\r\n");
        };
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, request, answered, pump] {
            *request += socket->readAll();
            if (*answered || !request->contains("\r\n\r\n")) return;
            *answered = true;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n");
            pump();
        });
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QThread m_thread;
    QObject* m_context = new QObject; // lives on m_thread
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    std::atomic<qint64> m_sent{0};
};

void BM_AnEndlessReplyIsReadOnlyToItsLimit(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    EndlessServer server;
    CurlHttpClient client(std::make_shared<SystemClock>());
    HttpRequest request;
    request.url = server.url();
    request.body = R"({"stream":true})";
    request.bodyLimit = CloudWireFormat::kReplyBodyBytes;
    double growthMB = 0;
    for (auto _ : state) {
        bench_memory::resetPeak();
        const double before = bench_memory::residentKiB();
        qint64 lines = 0;
        const auto response = client.send(request, [&](QByteArrayView) { ++lines; }, {});
        growthMB = std::max(growthMB, (bench_memory::peakKiB() - before) / 1024);
        if (response || response.error().kind != HttpError::Kind::tooLarge)
            state.SkipWithError("the endless reply was not refused as too large");
        benchmark::DoNotOptimize(lines);
    }
    state.counters["peak_growth_MB"] = growthMB;
    state.counters["server_sent_MB"] = double(server.sent()) / (1 << 20) / double(state.iterations());
}
BENCHMARK(BM_AnEndlessReplyIsReadOnlyToItsLimit)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
