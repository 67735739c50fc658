#include "linkpreview/LinkIconCache.h"

#include "LoopbackHttpServer.h"
#include "core/QtMainQueue.h"
#include "core/ThreadPoolExecutor.h"
#include "fakes/ManualClock.h"
#include "fakes/TemporaryHome.h"
#include "fakes/UmaskScope.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tulvo {
namespace link_icon_cache_test {

using namespace link_testing;

inline bool testIsLocal(const QHostAddress& address)
{
    return address != QHostAddress(QHostAddress::LocalHost) && isLocalAddress(address);
}

class LinkIconCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        ASSERT_TRUE(folder.isValid());
    }

    LinkIconCache::Options options() const
    {
        LinkIconCache::Options options;
        options.directory = folder.path() + QStringLiteral("/link-icons");
        options.faviconService = server.url(QStringLiteral("/ip3/"));
        options.siteScheme = QStringLiteral("http");
        options.sitePort = server.port();
        options.limits.timeout = std::chrono::seconds(5);
        options.isLocal = testIsLocal;
        return options;
    }

    std::optional<QImage> iconOf(LinkIconCache& cache, const QString& host)
    {
        Answers<std::optional<QImage>> answers;
        cache.icon(host, answers.callback());
        EXPECT_TRUE(answers.waitFor(1)) << host.toStdString();
        return answers.count() ? answers.at(0) : std::nullopt;
    }

    std::vector<QByteArray> pathsAfterHomePage() const
    {
        std::vector<QByteArray> paths = server.paths();
        if (!paths.empty() && paths.front() == "/") paths.erase(paths.begin());
        return paths;
    }

    std::unique_ptr<LinkIconCache> makeCache() const
    {
        return std::make_unique<LinkIconCache>(mainQueue, executor, options());
    }

    const QString host = QStringLiteral("127.0.0.1");
    QTemporaryDir folder;
    // The network and the answers run on this (the main) thread; files and images on the executor.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<QtMainQueue> mainQueue = std::make_shared<QtMainQueue>(clock);
    std::shared_ptr<ThreadPoolExecutor> executor = std::make_shared<ThreadPoolExecutor>(2, "link-test");
    LoopbackHttpServer server;
    std::unique_ptr<LinkIconCache> cache = makeCache();
};

TEST_F(LinkIconCacheTest, PageIconsAreTriedBestFirstThenTheFixedPathsThenTheService)
{
    server.route("/", page(R"(<link rel="icon" sizes="16x16" href="/small.png">
                              <link rel="apple-touch-icon" href="touch.png">
                              <link rel="icon" href="/favicon.ico">)"));
    server.route("/ip3/127.0.0.1.ico", image(pngBytes(32, 32)));
    const std::optional<QImage> icon = iconOf(*cache, host);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), QSize(32, 32));
    // Each candidate once, the page's own favicon link standing in for the fixed path.
    EXPECT_EQ(pathsAfterHomePage(),
              (std::vector<QByteArray>{"/touch.png", "/small.png", "/favicon.ico", "/apple-touch-icon.png",
                                       "/apple-touch-icon-precomposed.png", "/ip3/127.0.0.1.ico"}));
}

TEST_F(LinkIconCacheTest, TheFirstAcceptableImageWins)
{
    server.route("/", {404, "<link rel=\"icon\" href=\"/ignored.png\">", {{"Content-Type", "text/html"}}});
    server.route("/apple-touch-icon.png", image(pngBytes(7, 64)));                  // too narrow
    server.route("/apple-touch-icon-precomposed.png", {203, pngBytes(64, 64), {}}); // not 200
    server.route("/favicon.ico", image(pngBytes(8, 8)));
    server.route("/ip3/127.0.0.1.ico", image(pngBytes(64, 64)));
    const std::optional<QImage> icon = iconOf(*cache, host);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), QSize(8, 8));
    EXPECT_EQ(server.hits("/ignored.png"), 0);
    EXPECT_EQ(server.hits("/ip3/127.0.0.1.ico"), 0);
}

TEST_F(LinkIconCacheTest, ImagesAreDecodedWithinBoundsAndReduced)
{
    server.route("/", page(R"(<link rel="icon" sizes="512x512" href="/huge.png">
                              <link rel="icon" sizes="256x256" href="/broken.png">
                              <link rel="icon" sizes="128x128" href="/wide.png">)"));
    server.route("/huge.png", image(QByteArray(310'000, 'x'))); // over the read limit
    server.route("/broken.png", image("\x89PNG\r\n\x1a\nnot really"));
    server.route("/wide.png", image(pngBytes(640, 400)));
    const std::optional<QImage> icon = iconOf(*cache, host);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), QSize(320, 200));
    EXPECT_EQ(server.hits("/wide.png"), 1);
}

TEST_F(LinkIconCacheTest, AFoundIconIsWrittenToItsFileAndServedFromThereInTheNextRun)
{
    server.route("/favicon.ico", image(pngBytes(48, 48, Qt::green)));
    ASSERT_TRUE(iconOf(*cache, host));
    const QString file = folder.path() + QStringLiteral("/link-icons/127.0.0.1.png");
    EXPECT_EQ(cache->filePath(host), file);
    // The file is written beside the answer.
    EXPECT_TRUE(waitUntil([&] { return QImage(file).size() == QSize(48, 48); }));
    // As private as the folder that holds it, whatever the umask.
    EXPECT_EQ(QFile::permissions(file), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser);
    const std::size_t requests = server.requests().size();

    // Served from memory in this run, from the file in the next.
    EXPECT_TRUE(iconOf(*cache, host));
    cache = makeCache();
    const std::optional<QImage> icon = iconOf(*cache, host);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->pixelColor(4, 4), QColor(Qt::green));
    EXPECT_EQ(server.requests().size(), requests);
}

TEST_F(LinkIconCacheTest, IconFilesAreTheUsersAloneWhateverTheUmask)
{
    server.route("/favicon.ico", image(pngBytes(16, 16)));
    // From none at all to stricter than the files' own mode.
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(mask);
        const UmaskScope scope(mask);
        LinkIconCache::Options masked = options();
        masked.directory = folder.path() + QStringLiteral("/masked-%1/link-icons").arg(mask, 0, 8);
        LinkIconCache maskedCache(mainQueue, executor, masked);
        ASSERT_TRUE(iconOf(maskedCache, host));
        const QString file = maskedCache.filePath(host);
        ASSERT_TRUE(waitUntil([&] { return QImage(file).size() == QSize(16, 16); }));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        ASSERT_EQ(::stat(QFile::encodeName(masked.directory).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
}

TEST_F(LinkIconCacheTest, AHostWithoutAnIconIsNotSearchedAgainInThisRun)
{
    EXPECT_EQ(iconOf(*cache, host), std::nullopt);
    const std::size_t requests = server.requests().size();
    EXPECT_EQ(requests, 5u); // the home page, three fixed paths, the service
    // Even an icon file written later is not looked at.
    ASSERT_TRUE(QImage::fromData(pngBytes(16, 16)).save(cache->filePath(host), "PNG"));
    EXPECT_EQ(iconOf(*cache, host), std::nullopt);
    EXPECT_EQ(server.requests().size(), requests);
}

TEST_F(LinkIconCacheTest, ConcurrentRequestsInAnyLetterCaseShareOneSearch)
{
    server.route("/",
                 {200, R"(<link rel="icon" href="/shared.png">)", {{"Content-Type", "text/html"}}, true});
    server.route("/shared.png", image(pngBytes(24, 24)));
    Answers<std::optional<QImage>> lower;
    Answers<std::optional<QImage>> upper;
    cache->icon(QStringLiteral("localhost"), lower.callback());
    cache->icon(QStringLiteral("LocalHost"), upper.callback());
    ASSERT_TRUE(waitUntil([&] { return server.hits("/") == 1; }));
    server.release("/");
    ASSERT_TRUE(lower.waitFor(1));
    ASSERT_TRUE(upper.waitFor(1));
    ASSERT_TRUE(lower.at(0));
    ASSERT_TRUE(upper.at(0));
    EXPECT_EQ(upper.at(0)->size(), QSize(24, 24));
    EXPECT_EQ(server.hits("/"), 1);
    EXPECT_EQ(server.hits("/shared.png"), 1);
    // Written once, beside the answers.
    EXPECT_TRUE(waitUntil(
        [&] { return QFile::exists(folder.path() + QStringLiteral("/link-icons/localhost.png")); }));
}

TEST_F(LinkIconCacheTest, HostsThatAreNoHostNamesAnswerNoneWithoutAnyAccess)
{
    for (const QString& bad :
         {QString(), QStringLiteral("evil.example/../../x"), QStringLiteral("a b"), QStringLiteral("host\n")})
        EXPECT_EQ(iconOf(*cache, bad), std::nullopt) << bad.toStdString();
    EXPECT_EQ(server.requests().size(), 0u);
    EXPECT_TRUE(QDir(folder.path() + QStringLiteral("/link-icons")).isEmpty());
}

TEST_F(LinkIconCacheTest, RedirectsOfIconsNeverReachAPrivateAddress)
{
    LoopbackHttpServer privateServer(QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(privateServer.isListening());
    privateServer.route("/icon.png", image(pngBytes(32, 32)));
    server.route("/favicon.ico", redirect(privateServer.url(QStringLiteral("/icon.png")).toEncoded()));
    server.route("/ip3/127.0.0.1.ico", redirect("/moved.png"));
    server.route("/moved.png", image(pngBytes(20, 20)));
    const std::optional<QImage> icon = iconOf(*cache, host);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), QSize(20, 20));
    EXPECT_EQ(privateServer.requests().size(), 0u);
}

TEST_F(LinkIconCacheTest, TheDefaultFolderAndTheCacheFolderAboveItAreTheUsersAlone)
{
    struct Case {
        const char* name;
        bool leftOpenBefore; // an earlier run left both folders 0755
    };
    for (const Case test : {Case{"made now", false}, Case{"left open by an earlier run", true}}) {
        SCOPED_TRACE(test.name);
        const testing::TemporaryHome home;
        ASSERT_TRUE(home.isValid());
        const QString icons = LinkIconCache::defaultDirectory();
        const QString appCache = QFileInfo(icons).absolutePath();
        ASSERT_TRUE(icons.startsWith(home.filePath(QStringLiteral(".cache/"))));
        if (test.leftOpenBefore) {
            ASSERT_TRUE(QDir().mkpath(icons));
            for (const QString& path : {appCache, icons})
                ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
        }

        const LinkIconCache defaultCache(mainQueue, executor);
        for (const QString& path : {appCache, icons}) {
            struct stat info {};
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
            EXPECT_TRUE(S_ISDIR(info.st_mode));
            EXPECT_EQ(info.st_mode & 07777, 0700u) << path.toStdString();
        }
    }
}

TEST(LinkIconDecoding, IconFilesDecodeAndBrokenOrTooSmallOnesAreRefused)
{
    link_testing::application();
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "ico");
        QImage small(16, 16, QImage::Format_ARGB32);
        small.fill(Qt::red);
        ASSERT_TRUE(writer.write(small));
    }
    const std::optional<QImage> single = LinkIconCache::decodeIcon(bytes);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->size(), QSize(16, 16));
    EXPECT_FALSE(LinkIconCache::decodeIcon("GIF89a garbage"));
    EXPECT_FALSE(LinkIconCache::decodeIcon(pngBytes(8, 7)));
}

} // namespace link_icon_cache_test
} // namespace tulvo
