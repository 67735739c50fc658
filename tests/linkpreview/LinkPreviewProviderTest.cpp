#include "linkpreview/LinkPreviewProvider.h"

#include "LoopbackHttpServer.h"
#include "core/QtMainQueue.h"
#include "core/ThreadPoolExecutor.h"
#include "fakes/ManualClock.h"

#include <gtest/gtest.h>

#include <thread>

namespace tulvo {
namespace link_provider_test {

using namespace link_testing;

// The loopback server at 127.0.0.1 stands for a public site; every other address is classified as
// usual, so 127.0.0.2 (where the "private" server listens) is local.
inline bool testIsLocal(const QHostAddress& address)
{
    return address != QHostAddress(QHostAddress::LocalHost) && isLocalAddress(address);
}

class LinkPreviewProviderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    std::unique_ptr<LinkPreviewProvider>
    makeProvider(std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        LinkPreviewProvider::Options options;
        options.limits.timeout = timeout;
        options.isLocal = testIsLocal;
        return std::make_unique<LinkPreviewProvider>(mainQueue, executor, options);
    }

    std::optional<QString> titleOf(LinkPreviewProvider& provider, const QUrl& url)
    {
        Answers<std::optional<QString>> answers;
        provider.title(url, answers.callback());
        EXPECT_TRUE(answers.waitFor(1)) << url.toString().toStdString();
        return answers.count() ? answers.at(0) : std::optional<QString>(QStringLiteral("<no answer>"));
    }

    // Time-outs wait on the manual clock; the network and the answers run on this (the main) thread.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<QtMainQueue> mainQueue = std::make_shared<QtMainQueue>(clock);
    std::shared_ptr<ThreadPoolExecutor> executor = std::make_shared<ThreadPoolExecutor>(2, "link-test");
    LoopbackHttpServer server;
    std::unique_ptr<LinkPreviewProvider> provider = makeProvider();
};

TEST_F(LinkPreviewProviderTest, AFoundTitleIsKeptAndAnsweredWithoutFetchingAgain)
{
    server.route("/article", page("<html><head><title> The  Article </title></head></html>"));
    EXPECT_EQ(titleOf(*provider, server.url(QStringLiteral("/article"))), QStringLiteral("The Article"));
    EXPECT_EQ(titleOf(*provider, server.url(QStringLiteral("/article"))), QStringLiteral("The Article"));
    EXPECT_EQ(server.hits("/article"), 1);
    // An address that differs in any character is another key.
    server.route("/article?", page("<title>Another key</title>"));
    EXPECT_EQ(titleOf(*provider, server.url(QStringLiteral("/article?"))), QStringLiteral("Another key"));
}

TEST_F(LinkPreviewProviderTest, ConcurrentRequestsForOneURLShareOneFetch)
{
    server.route("/slow", {200, "<title>Shared</title>", {{"Content-Type", "text/html"}}, true});
    Answers<std::optional<QString>> first;
    Answers<std::optional<QString>> second;
    provider->title(server.url(QStringLiteral("/slow")), first.callback());
    provider->title(server.url(QStringLiteral("/slow")), second.callback());
    ASSERT_TRUE(waitUntil([&] { return server.hits("/slow") == 1; }));
    server.release("/slow");
    ASSERT_TRUE(first.waitFor(1));
    ASSERT_TRUE(second.waitFor(1));
    EXPECT_EQ(first.at(0), QStringLiteral("Shared"));
    EXPECT_EQ(second.at(0), QStringLiteral("Shared"));
    EXPECT_EQ(server.hits("/slow"), 1);
}

TEST_F(LinkPreviewProviderTest, FailuresAndEmptyTitlesAreNotKept)
{
    server.route("/empty", page("<title></title>"));
    server.route("/untitled", page("<p>nothing</p>"));
    server.route("/error", {500, "<title>Server Error</title>", {{"Content-Type", "text/html"}}});
    struct Case {
        QByteArray path;
        std::optional<QString> title;
    };
    for (const Case& c : {Case{"/empty", QString()}, Case{"/untitled", std::nullopt},
                          Case{"/error", std::nullopt}, Case{"/missing", std::nullopt}}) {
        const QUrl url = server.url(QString::fromLatin1(c.path));
        EXPECT_EQ(titleOf(*provider, url), c.title) << c.path.constData();
        EXPECT_EQ(titleOf(*provider, url), c.title) << c.path.constData();
        EXPECT_EQ(server.hits(c.path), 2) << c.path.constData();
    }
}

TEST_F(LinkPreviewProviderTest, APageThatDoesNotAnswerInTimeHasNoTitle)
{
    auto quick = makeProvider(std::chrono::milliseconds(200));
    server.route("/never", {200, "<title>Too late</title>", {}, true});
    for (int hit = 1; hit <= 2; ++hit) {
        Answers<std::optional<QString>> answers;
        quick->title(server.url(QStringLiteral("/never")), answers.callback());
        ASSERT_TRUE(waitUntil([&] { return server.hits("/never") == hit; }));
        // Just short of the limit: a sentinel queued behind anything the clock handed over runs
        // first, and the fetch is still waiting.
        clock->advance(0.199);
        bool sentinel = false;
        mainQueue->async([&] { sentinel = true; });
        ASSERT_TRUE(waitUntil([&] { return sentinel; }));
        EXPECT_EQ(answers.count(), 0u);

        clock->advance(0.001);
        ASSERT_TRUE(answers.waitFor(1));
        EXPECT_EQ(answers.at(0), std::nullopt);
        // The fetch is over: the next round fetches again.
    }
    EXPECT_EQ(server.hits("/never"), 2);
}

TEST_F(LinkPreviewProviderTest, AnswersComeOnTheMainThreadAndNeverAfterTheProviderIsGone)
{
    server.route("/page", {200, "<title>Held</title>", {{"Content-Type", "text/html"}}, true});
    Answers<std::optional<QString>> answers;
    std::optional<std::thread::id> answeredOn;
    provider->title(QUrl(QStringLiteral("about:blank")),
                    [&](std::optional<QString>) { answeredOn = std::this_thread::get_id(); });
    // Never on the caller's stack.
    EXPECT_FALSE(answeredOn);
    ASSERT_TRUE(waitUntil([&] { return answeredOn.has_value(); }));
    EXPECT_EQ(*answeredOn, std::this_thread::get_id());

    provider->title(server.url(QStringLiteral("/page")), answers.callback());
    ASSERT_TRUE(waitUntil([&] { return server.hits("/page") == 1; }));
    provider.reset();
    server.release("/page");
    // Whatever was on its way is run now; nothing reaches the answers.
    bool sentinel = false;
    mainQueue->async([&] { sentinel = true; });
    ASSERT_TRUE(waitUntil([&] { return sentinel; }));
    executor.reset();
    clock->advance(60);
    sentinel = false;
    mainQueue->async([&] { sentinel = true; });
    ASSERT_TRUE(waitUntil([&] { return sentinel; }));
    EXPECT_EQ(answers.count(), 0u);
}

TEST_F(LinkPreviewProviderTest, OnlyTheFirstThreeHundredKilobytesAreRead)
{
    const QByteArray padding(310'000, ' ');
    server.route("/early", page("<title>Early</title>" + padding + padding));
    server.route("/late", page("<html>" + padding + "<title>Late</title></html>"));
    EXPECT_EQ(titleOf(*provider, server.url(QStringLiteral("/early"))), QStringLiteral("Early"));
    EXPECT_EQ(titleOf(*provider, server.url(QStringLiteral("/late"))), std::nullopt);
}

TEST_F(LinkPreviewProviderTest, RedirectsAreFollowedWithinLimitsAndNeverIntoAPrivateAddress)
{
    LoopbackHttpServer privateServer(QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(privateServer.isListening());
    privateServer.route("/secret", page("<title>Router admin</title>"));
    server.route("/target", page("<title>Target</title>"));
    server.route("/moved", redirect("/target", 301));
    server.route("/chain", redirect(server.url(QStringLiteral("/moved")).toEncoded(), 307));
    server.route("/inside", redirect(privateServer.url(QStringLiteral("/secret")).toEncoded()));
    server.route("/hop", redirect("/inside"));
    server.route("/loop", redirect("/loop"));
    server.route("/file", redirect("file:///etc/hostname"));
    struct Case {
        QByteArray path;
        std::optional<QString> title;
    };
    for (const Case& c : {Case{"/moved", QStringLiteral("Target")}, Case{"/chain", QStringLiteral("Target")},
                          Case{"/inside", std::nullopt}, Case{"/hop", std::nullopt},
                          Case{"/loop", std::nullopt}, Case{"/file", std::nullopt}}) {
        EXPECT_EQ(titleOf(*provider, server.url(QString::fromLatin1(c.path))), c.title) << c.path.constData();
    }
    EXPECT_EQ(privateServer.requests().size(), 0u);
    // The first request and five redirects.
    EXPECT_EQ(server.hits("/loop"), 6);
}

TEST_F(LinkPreviewProviderTest, ARedirectFromALocalAddressStaysOnThatVeryAddress)
{
    // Every loopback address counts as local here. 127.0.0.3 stands for another local service, as
    // the cloud metadata address would (169.254.169.254 cannot be served from a test).
    LinkPreviewProvider::Options options;
    options.limits.timeout = std::chrono::seconds(5);
    provider = std::make_unique<LinkPreviewProvider>(mainQueue, executor, options);
    LoopbackHttpServer copied(QHostAddress(QStringLiteral("127.0.0.2")));
    LoopbackHttpServer elsewhere(QHostAddress(QStringLiteral("127.0.0.3")));
    ASSERT_TRUE(copied.isListening());
    ASSERT_TRUE(elsewhere.isListening());
    elsewhere.route("/latest/meta-data", page("<title>Credentials</title>"));
    copied.route("/other", page("<title>Other</title>"));
    copied.route("/start", redirect("/other"));
    copied.route("/away", redirect(elsewhere.url(QStringLiteral("/latest/meta-data")).toEncoded()));
    copied.route("/hop", redirect("/away"));
    struct Case {
        QByteArray path;
        std::optional<QString> title;
    };
    for (const Case& c :
         {Case{"/start", QStringLiteral("Other")}, Case{"/away", std::nullopt}, Case{"/hop", std::nullopt}}) {
        EXPECT_EQ(titleOf(*provider, copied.url(QString::fromLatin1(c.path))), c.title) << c.path.constData();
    }
    EXPECT_EQ(elsewhere.requests().size(), 0u);
    // Followed by its own address, the other service answers: it is only the redirect that is refused.
    EXPECT_EQ(titleOf(*provider, elsewhere.url(QStringLiteral("/latest/meta-data"))),
              QStringLiteral("Credentials"));
}

TEST_F(LinkPreviewProviderTest, OtherSchemesAreNeverFetched)
{
    for (const QString& url :
         {QStringLiteral("file:///etc/hostname"), QStringLiteral("ftp://127.0.0.1:%1/").arg(server.port()),
          QStringLiteral("data:text/html,<title>Inline</title>"), QStringLiteral("about:blank"),
          QStringLiteral("http:///no-host")}) {
        EXPECT_EQ(titleOf(*provider, QUrl(url)), std::nullopt) << url.toStdString();
    }
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(LinkPreviewProviderTest, CookiesAreNeitherKeptNorSent)
{
    server.route("/first", {200,
                            "<title>First</title>",
                            {{"Content-Type", "text/html"}, {"Set-Cookie", "session=abc; Path=/"}}});
    server.route("/second", page("<title>Second</title>"));
    EXPECT_EQ(titleOf(*provider, server.url(QStringLiteral("/first"))), QStringLiteral("First"));
    EXPECT_EQ(titleOf(*provider, server.url(QStringLiteral("/second"))), QStringLiteral("Second"));
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_FALSE(server.requests()[1].head.toLower().contains("cookie"))
        << server.requests()[1].head.constData();
}

} // namespace link_provider_test
} // namespace tulvo
