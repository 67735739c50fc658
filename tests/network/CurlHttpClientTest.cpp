// The program's HTTP client against a loopback server: what it sends, what it hands back (whole
// bodies, streamed lines, any status as an answer, a redirect never followed), and how an exchange
// ends early (cancelled, idle, too long in all, a dropped connection).

#include "network/CurlHttpClient.h"

#include "fakes/FakeHttpServer.h"
#include "fakes/ManualClock.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

namespace tulvo {

namespace qt_http_client_test {


HttpRequest post(const QUrl& url, QByteArray body = "{}")
{
    HttpRequest request;
    request.url = url;
    request.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer secret-key"}};
    request.body = std::move(body);
    return request;
}

// Lines handed on, collected from the thread that waits in send().
struct Lines {
    std::mutex mutex;
    std::vector<QByteArray> lines;
    std::condition_variable changed;

    HttpLineHandler handler()
    {
        return [this](QByteArrayView line) {
            const std::lock_guard lock(mutex);
            lines.emplace_back(line.toByteArray());
            changed.notify_all();
        };
    }
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return lines.size() >= count; });
    }
    std::vector<QByteArray> taken()
    {
        const std::lock_guard lock(mutex);
        return lines;
    }
};

class CurlHttpClientTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    FakeHttpServer server;
    CurlHttpClient client{clock};
};

TEST_F(CurlHttpClientTest, SendsTheRequestAsGivenAndReturnsTheWholeReply)
{
    server.route("/v1/chat",
                 FakeHttpServer::Reply{200, {{"X-Reply", "yes"}}, R"({"ok":true})", {}, false, false});

    const auto response = client.send(post(server.url("/v1/chat"), R"({"model":"m"})"), nullptr, {});

    ASSERT_TRUE(response.has_value()) << response.error().description.toStdString();
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, R"({"ok":true})");
    EXPECT_EQ(response->header("x-reply"), "yes");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/v1/chat");
    EXPECT_EQ(requests[0].body, R"({"model":"m"})");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer secret-key");
    EXPECT_FALSE(requests[0].hasHeader("Cookie"));
}

TEST_F(CurlHttpClientTest, AnyStatusIsAnAnswerAndCookiesAreNeitherKeptNorSent)
{
    server.route("/fail",
                 FakeHttpServer::Reply{503, {{"Set-Cookie", "session=abc"}}, "down", {}, false, false});

    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto response = client.send(post(server.url("/fail")), nullptr, {});
        ASSERT_TRUE(response.has_value());
        EXPECT_EQ(response->status, 503);
        EXPECT_EQ(response->body, "down");
    }
    for (const auto& request : server.requests())
        EXPECT_FALSE(request.hasHeader("Cookie"));
}

TEST_F(CurlHttpClientTest, ARedirectIsTheAnswerAndTheKeyNeverFollowsIt)
{
    server.route("/moved", FakeHttpServer::Reply{307, {{"Location", "/elsewhere"}}, {}, {}, false, false});
    server.route("/elsewhere", FakeHttpServer::Reply{200, {}, "reached", {}, false, false});

    const auto response = client.send(post(server.url("/moved")), nullptr, {});

    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->status, 307);
    EXPECT_EQ(response->header("Location"), "/elsewhere");
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests()[0].path, "/moved");
}

TEST_F(CurlHttpClientTest, StreamsLinesAsTheyArriveWhateverTheLineEnds)
{
    FakeHttpServer::Reply reply;
    reply.headers = {{"Content-Type", "text/event-stream"}};
    // A "\r\n" cut between two pieces is one line end; the last line has no end at all.
    reply.pieces = {
        {"data: one\r", false}, {"\ndata: two\n\n", false}, {"data: three\rdata: fo", true}, {"ur", true}};
    server.route("/stream", reply);
    Lines lines;

    auto sending = std::async(std::launch::async,
                              [&] { return client.send(post(server.url("/stream")), lines.handler(), {}); });
    // The first lines are handed on while the rest of the body is still held back.
    ASSERT_TRUE(lines.waitFor(3));
    EXPECT_EQ(lines.taken(), (std::vector<QByteArray>{"data: one", "data: two", ""}));
    server.releasePiece();
    ASSERT_TRUE(lines.waitFor(4));
    server.releasePiece();
    const auto response = sending.get();

    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->status, 200);
    EXPECT_TRUE(response->body.isEmpty());
    EXPECT_EQ(lines.taken(),
              (std::vector<QByteArray>{"data: one", "data: two", "", "data: three", "data: four"}));
}

TEST_F(CurlHttpClientTest, AFailedStreamIsNotStreamedAndItsBodyIsReadOnlyUpToTheLimit)
{
    FakeHttpServer::Reply reply;
    reply.status = 500;
    reply.pieces = {{QByteArray(1500, 'a'), false}, {QByteArray(1500, 'b') + "\n", false}, {"never", true}};
    server.route("/stream", reply);
    Lines lines;
    HttpRequest request = post(server.url("/stream"));
    request.errorBodyLimit = 2048;

    // The third piece is never released: the client stops reading at the limit.
    const auto response = client.send(request, lines.handler(), {});

    ASSERT_TRUE(response.has_value());
    EXPECT_EQ(response->status, 500);
    EXPECT_EQ(response->body, QByteArray(1500, 'a') + QByteArray(548, 'b'));
    EXPECT_TRUE(lines.taken().empty());
}

// A reply's body counts against the request's limit however it comes: announced whole, chunked, or
// streamed line by line. A body of exactly the limit is taken; one byte more is refused and the
// pieces after the limit are never waited for (the last piece is held back and never released).
TEST_F(CurlHttpClientTest, NoMoreOfAReplyIsReadThanTheRequestsLimit)
{
    constexpr qint64 kLimit = 64 * 1024;
    struct Case {
        const char* name;
        qint64 bodyBytes;
        bool chunked;
        bool streamed;
        bool taken;
    };
    const Case cases[] = {
        {"announced, at the limit", kLimit, false, false, true},
        {"announced, past the limit", kLimit + 1, false, false, false},
        {"announced, far past the limit", 8 * kLimit, false, false, false},
        {"chunked, at the limit", kLimit, true, false, true},
        {"chunked, past the limit", kLimit + 1, true, false, false},
        {"streamed, at the limit", kLimit, true, true, true},
        {"streamed, past the limit", 4 * kLimit, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray path = "/big/" + QByteArray::number(&c - cases);
        // Lines of 1 KiB (1023 bytes and an end), the last one cut to make the size.
        QByteArray body;
        while (body.size() < c.bodyBytes)
            body += QByteArray(1023, 'x') + "\n";
        body.truncate(c.bodyBytes);
        FakeHttpServer::Reply reply;
        if (c.chunked) {
            // The body in pieces of 16 KiB and, held back for good, more than the limit leaves room for.
            for (qint64 at = 0; at < body.size(); at += 16 * 1024)
                reply.pieces.push_back({body.mid(at, 16 * 1024), false});
            if (!c.taken) reply.pieces.push_back({QByteArray(1024, 'y'), true});
        } else {
            reply.body = body;
        }
        server.route(path, reply);
        HttpRequest request = post(server.url(QString::fromLatin1(path)));
        request.bodyLimit = kLimit;
        Lines lines;

        const auto response = client.send(request, c.streamed ? lines.handler() : HttpLineHandler(), {});

        if (c.taken) {
            ASSERT_TRUE(response.has_value()) << response.error().description.toStdString();
            EXPECT_EQ(c.streamed ? qint64(lines.taken().size()) : response->body.size(),
                      c.streamed ? kLimit / 1024 : kLimit);
        } else {
            ASSERT_FALSE(response.has_value());
            EXPECT_EQ(response.error().kind, HttpError::Kind::tooLarge);
            EXPECT_EQ(response.error().description,
                      QStringLiteral("The service sent a reply larger than 64 KB; the rest was not read."));
            EXPECT_LT(qint64(lines.taken().size()), kLimit / 1024 + 1);
        }
    }
}

TEST_F(CurlHttpClientTest, TheStopTokenEndsAnExchangeAtOnce)
{
    server.route("/slow", FakeHttpServer::Reply{200, {}, "late", {}, true, false});
    std::stop_source stop;

    auto sending = std::async(std::launch::async, [&] {
        return client.send(post(server.url("/slow")), nullptr, stop.get_token());
    });
    ASSERT_TRUE(server.waitForRequests(1));
    stop.request_stop();
    const auto response = sending.get();

    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().kind, HttpError::Kind::cancelled);
    server.releaseReply();
}

TEST_F(CurlHttpClientTest, AStopRequestedBeforehandSendsNothing)
{
    std::stop_source stop;
    stop.request_stop();

    const auto response = client.send(post(server.url("/any")), nullptr, stop.get_token());

    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().kind, HttpError::Kind::cancelled);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(CurlHttpClientTest, AnExchangeEndsWhenItsTotalTimeHasPassedOnTheClock)
{
    FakeHttpServer::Reply reply;
    reply.pieces = {{"data: a\n", false}, {"data: b\n", true}, {"data: c\n", true}};
    server.route("/stream", reply);
    Lines lines;

    auto sending = std::async(std::launch::async,
                              [&] { return client.send(post(server.url("/stream")), lines.handler(), {}); });
    ASSERT_TRUE(lines.waitFor(1));
    clock->advance(119.9);
    // Still under way just before the limit: the next piece still arrives.
    server.releasePiece();
    ASSERT_TRUE(lines.waitFor(2));
    clock->advance(0.2);
    const auto response = sending.get();

    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().kind, HttpError::Kind::timedOut);
    server.releasePiece();
}

TEST_F(CurlHttpClientTest, AServiceThatSendsNothingForTheIdleTimeIsGivenUp)
{
    CurlHttpClient impatient(clock, CurlHttpClient::Options{std::chrono::milliseconds(50), 120.0});
    server.route("/silent", FakeHttpServer::Reply{200, {}, "late", {}, true, false});

    const auto response = impatient.send(post(server.url("/silent")), nullptr, {});

    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().kind, HttpError::Kind::timedOut);
    server.releaseReply();
}

TEST_F(CurlHttpClientTest, ADroppedConnectionIsATransportFailureEvenAfterLines)
{
    FakeHttpServer::Reply reply;
    reply.pieces = {{"data: a\n", false}};
    reply.dropsAfterPieces = true;
    server.route("/stream", reply);
    Lines lines;

    const auto response = client.send(post(server.url("/stream")), lines.handler(), {});

    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().kind, HttpError::Kind::transport);
    EXPECT_FALSE(response.error().description.isEmpty());
}

TEST_F(CurlHttpClientTest, ANetworkFailureIsATransportError)
{
    // A port that nothing listens on: this server's, once it is gone.
    QUrl closed;
    {
        FakeHttpServer gone;
        closed = gone.url("/x");
    }

    const auto response = client.send(post(closed), nullptr, {});

    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().kind, HttpError::Kind::transport);
}

TEST_F(CurlHttpClientTest, ExchangesRunSideBySide)
{
    server.route("/held", FakeHttpServer::Reply{200, {}, "done", {}, true, false});
    std::vector<std::future<std::expected<HttpResponse, HttpError>>> sends;
    for (int index = 0; index < 4; ++index)
        sends.push_back(std::async(std::launch::async,
                                   [&] { return client.send(post(server.url("/held")), nullptr, {}); }));

    // All four are open at the server before any is answered.
    ASSERT_TRUE(server.waitForOpenRequests(4));
    for (int index = 0; index < 4; ++index)
        server.releaseReply();
    for (auto& sending : sends) {
        const auto response = sending.get();
        ASSERT_TRUE(response.has_value());
        EXPECT_EQ(response->body, "done");
    }
    EXPECT_EQ(server.maxConcurrent(), 4);
}

} // namespace qt_http_client_test

} // namespace tulvo
