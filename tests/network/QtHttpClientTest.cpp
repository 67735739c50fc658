// The program's HTTP client against a loopback server: what it sends, what it hands back (whole
// bodies, streamed lines, any status as an answer, a redirect never followed), and how an exchange
// ends early (cancelled, idle, too long in all, a dropped connection).

#include "network/QtHttpClient.h"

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

class QtHttpClientTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    FakeHttpServer server;
    QtHttpClient client{clock};
};

TEST_F(QtHttpClientTest, SendsTheRequestAsGivenAndReturnsTheWholeReply)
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

TEST_F(QtHttpClientTest, AnyStatusIsAnAnswerAndCookiesAreNeitherKeptNorSent)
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

TEST_F(QtHttpClientTest, ARedirectIsTheAnswerAndTheKeyNeverFollowsIt)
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

TEST_F(QtHttpClientTest, StreamsLinesAsTheyArriveWhateverTheLineEnds)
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

TEST_F(QtHttpClientTest, AFailedStreamIsNotStreamedAndItsBodyIsReadOnlyUpToTheLimit)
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

TEST_F(QtHttpClientTest, TheStopTokenEndsAnExchangeAtOnce)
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

TEST_F(QtHttpClientTest, AStopRequestedBeforehandSendsNothing)
{
    std::stop_source stop;
    stop.request_stop();

    const auto response = client.send(post(server.url("/any")), nullptr, stop.get_token());

    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().kind, HttpError::Kind::cancelled);
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(QtHttpClientTest, AnExchangeEndsWhenItsTotalTimeHasPassedOnTheClock)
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

TEST_F(QtHttpClientTest, AServiceThatSendsNothingForTheIdleTimeIsGivenUp)
{
    QtHttpClient impatient(clock, QtHttpClient::Options{std::chrono::milliseconds(50), 120.0});
    server.route("/silent", FakeHttpServer::Reply{200, {}, "late", {}, true, false});

    const auto response = impatient.send(post(server.url("/silent")), nullptr, {});

    ASSERT_FALSE(response.has_value());
    EXPECT_EQ(response.error().kind, HttpError::Kind::timedOut);
    server.releaseReply();
}

TEST_F(QtHttpClientTest, ADroppedConnectionIsATransportFailureEvenAfterLines)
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

TEST_F(QtHttpClientTest, ANetworkFailureIsATransportError)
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

TEST_F(QtHttpClientTest, ExchangesRunSideBySide)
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
