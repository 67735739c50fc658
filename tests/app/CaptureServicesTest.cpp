#include "app/CaptureServices.h"

#include "AppTestApplication.h"
#include "AppTestServices.h"
#include "app/ClipboardCaptureSink.h"
#include "core/CaptureConfig.h"
#include "core/Clock.h"
#include "core/UTI.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/XvfbSession.h"
#include "pasteboard/ClipboardMonitor.h"
#include "platform/x11/X11Connection.h"
#include "storage/ClipStoreSQLite.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace tulvo::testing {

namespace capture_services_test {

std::int64_t clipCount(ClipStoreSQLite& store)
{
    auto count = store.count(std::nullopt);
    return count ? *count : -1;
}

std::vector<ClipItem> clips(ClipStoreSQLite& store)
{
    auto page = store.page(SearchQuery{}, std::nullopt, false, 50, std::nullopt);
    return page ? page->items : std::vector<ClipItem>{};
}

QString textOf(ClipStoreSQLite& store, const ClipItem& item)
{
    auto text = store.plainText(item.id, 1000);
    return text && *text ? (*text)->text : QString();
}

// Puts a text on the display's clipboard as another application would.
bool copyWithXclip(const QString& text)
{
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    if (xclip.isEmpty()) return false;
    const ChildRun run =
        runChild(xclip, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")},
                 text.toUtf8(), 20.0, ChildOutput::discard);
    return run.finished && run.exitCode == 0;
}

} // namespace capture_services_test

// The tests that record copies share one X server, started by the first of them.
class CaptureServicesTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }

    void SetUp() override
    {
        appTestApplication();
        ASSERT_TRUE(parent.isValid());
    }

    QString dataFolder() const { return parent.filePath(QStringLiteral("share/Tulvo")); }

    static inline SuiteXvfbSession x11;
    QTemporaryDir parent;
    std::unique_ptr<LocalizationManager> texts = shippedLocalization();
    QStringList reports;
    CaptureServices::Reporter reporter = [this](const QString& message) { reports << message; };
};

TEST_F(CaptureServicesTest, OpensTheHistoryInAPrivateDataFolderAndOpensItAgainLater)
{
    {
        auto history = CaptureServices::openHistory(dataFolder(), *texts, std::make_shared<SystemClock>());
        ASSERT_TRUE(history.has_value()) << history.error().toStdString();
        ASSERT_NE(history->store, nullptr);
        ASSERT_TRUE(history->store->ingest(CapturedClip{ClipKind::text,
                                                        ClipSubkind::none,
                                                        {{UTI::plainText, "kept"}},
                                                        u"kept"_qs,
                                                        u"kept"_qs,
                                                        u"hash-kept"_qs,
                                                        std::nullopt,
                                                        std::nullopt,
                                                        4,
                                                        10.0}));
    }
    EXPECT_EQ(QFileInfo(dataFolder()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                       QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    const QDir folder(dataFolder());
    EXPECT_TRUE(folder.exists(u"Tulvo.sqlite"_qs));
    EXPECT_TRUE(QFileInfo(folder.filePath(u"thumbs"_qs)).isDir());
    EXPECT_TRUE(QFileInfo(folder.filePath(u"attachments"_qs)).isDir());

    auto again = CaptureServices::openHistory(dataFolder(), *texts, std::make_shared<SystemClock>());
    ASSERT_TRUE(again.has_value()) << again.error().toStdString();
    EXPECT_EQ(capture_services_test::clipCount(*again->store), 1);
}

TEST_F(CaptureServicesTest, WithoutAUsableDataFolderItSaysSoAndBuildsNothing)
{
    QFile blocker(dataFolder());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(dataFolder()).path()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    CaptureServices services(x11AppServices(u":0"_qs), reporter, CaptureConfig::defaults(), dataFolder());
    EXPECT_EQ(services.store(), nullptr);
    EXPECT_EQ(services.monitor(), nullptr);
    EXPECT_EQ(services.captureSink(), nullptr);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().startsWith(u"The clipboard history is unavailable."_qs))
        << reports.front().toStdString();
}

TEST_F(CaptureServicesTest, WithoutADisplayTheHistoryOpensButCopiesAreNotRecorded)
{
    CaptureServices services(x11AppServices(u":4242"_qs), reporter, CaptureConfig::defaults(), dataFolder());
    EXPECT_NE(services.store(), nullptr);
    EXPECT_EQ(services.monitor(), nullptr);
    EXPECT_EQ(services.captureSink(), nullptr);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().startsWith(u"Copies are not recorded."_qs)) << reports.front().toStdString();
    EXPECT_TRUE(reports.front().contains(u":4242"_qs));
}

TEST_F(CaptureServicesTest, RecordsCopiesAndKeepsItsOwnCaptureWritesOutOfTheMonitor)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(u"xclip"_qs).isEmpty()) << "xclip is not installed";
    auto session = x11.acquire();
    ASSERT_TRUE(session.has_value()) << session.error().toStdString();

    CaptureServices services(x11AppServices((*session)->display()), reporter, CaptureConfig::defaults(),
                             dataFolder());
    EXPECT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
    ASSERT_NE(services.monitor(), nullptr);
    ASSERT_NE(services.captureSink(), nullptr);
    ClipStoreSQLite& store = *services.store();

    ASSERT_TRUE(capture_services_test::copyWithXclip(u"first copy"_qs));
    ASSERT_TRUE(waitUntil([&] { return capture_services_test::clipCount(store) == 1; }));
    EXPECT_EQ(capture_services_test::textOf(store, capture_services_test::clips(store).front()),
              u"first copy"_qs);

    // A screenshot goes into the history through the sink and onto the clipboard as our own write.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    int delivered = 0;
    services.captureSink()->onDelivered = [&](const CaptureDelivery&) { ++delivered; };
    services.captureSink()->deliver(png);
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered == 1; }, 20000));

    // A later copy is recorded; by then the monitor has seen the screenshot's change and, had it taken
    // it for a copy, would have used the screenshot's clip again.
    ASSERT_TRUE(capture_services_test::copyWithXclip(u"second copy"_qs));
    ASSERT_TRUE(waitUntil([&] { return capture_services_test::clipCount(store) == 3; }));
    const auto all = capture_services_test::clips(store);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(capture_services_test::textOf(store, all[0]), u"second copy"_qs);
    EXPECT_EQ(all[1].subkind, ClipSubkind::screenshot);
    EXPECT_EQ(all[1].lastUsedAt, all[1].createdAt);

    services.shutdown();
    EXPECT_EQ(services.monitor(), nullptr);
    EXPECT_EQ(services.captureSink(), nullptr);
}

TEST_F(CaptureServicesTest, TheGivenConfigurationDecidesWhatIsRecorded)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(u"xclip"_qs).isEmpty()) << "xclip is not installed";
    auto session = x11.acquire();
    ASSERT_TRUE(session.has_value()) << session.error().toStdString();

    CaptureConfig paused = CaptureConfig::defaults();
    paused.isPaused = true;
    CaptureServices services(x11AppServices((*session)->display()), reporter, paused, dataFolder());
    ASSERT_NE(services.monitor(), nullptr);
    const int before = services.pasteboard()->changeCount();

    ASSERT_TRUE(capture_services_test::copyWithXclip(u"not while paused"_qs));
    ASSERT_TRUE(waitUntil([&] { return services.pasteboard()->changeCount() != before; }));
    services.monitor()->pollNow();
    services.monitor()->waitForPendingIngests();
    EXPECT_EQ(capture_services_test::clipCount(*services.store()), 0);
}

} // namespace tulvo::testing
