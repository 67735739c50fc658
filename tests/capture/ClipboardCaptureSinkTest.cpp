#include "capture/ClipboardCaptureSink.h"

#include "capture/CaptureOutputPolicy.h"
#include "capture/CaptureSaveFolder.h"
#include "core/ContentHash.h"
#include "core/QtMainQueue.h"
#include "core/ThreadPoolExecutor.h"
#include "core/UTI.h"
#include "fakes/FakePasteboard.h"
#include "fakes/FakeSecurityScopedBookmarkPlatform.h"
#include "fakes/InMemoryClipStore.h"
#include "fakes/LogCapture.h"
#include "fakes/ManualClock.h"
#include "fakes/SettingsRig.h"
#include "fakes/ShippedLocalization.h"
#include "fakes/TemporaryHome.h"
#include "fakes/WidgetTestApplication.h"
#include "pasteboard/OwnPasteboardLedger.h"
#include "platform/GeneralPasteboard.h"
#include "storage/ClipStoreSQLite.h"
#include "storage/Migrations.h"
#include "storage/TulvoDatabase.h"
#include "system/FileBookmarkStoring.h"
#include "system/SecurityScopedFileAccess.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <semaphore>
#include <thread>

namespace tulvo::testing {

namespace capture_sink_test {

constexpr int kDeadlineMilliseconds = 20000;

QByteArray pngOf(int width, int height, Qt::GlobalColor color = Qt::darkGreen)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A valid PNG grown to exactly `size` bytes by trailing padding, which decoders ignore.
QByteArray pngOfSize(qsizetype size, int width = 64, int height = 32)
{
    QByteArray bytes = pngOf(width, height);
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

std::vector<Representation> stampedItem(Representation representation)
{
    return {std::move(representation), Representation{UTI::source, "app.tulvo"}};
}

// What the history and the clipboard held at the moment a delivery was reported.
struct Report {
    CaptureDelivery delivery;
    std::int64_t clipsStored = 0;
    std::vector<GeneralPasteboard::Item> clipboard;
};

} // namespace capture_sink_test

// A sink over a real history in a temporary folder, a fake clipboard, a hand-driven clock and a
// fresh home folder (the capture folder lies inside it).
class ClipboardCaptureSinkTest : public ::testing::Test {
protected:
    static constexpr TimePoint kNow = 1714555812.25; // 2024-05-01 09:30:12.25 UTC

    void SetUp() override
    {
        testing::widgetApplication();
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(dataFolder.isValid());
        auto opened = TulvoDatabase::makePool(dataFolder.filePath(u"Tulvo.sqlite"_qs));
        ASSERT_TRUE(opened.has_value()) << opened.error().description().toStdString();
        history.pool = *opened;
        const auto migrated = Migrations::migrate(*history.pool);
        ASSERT_TRUE(migrated.has_value()) << migrated.error().description().toStdString();
        history.store =
            std::make_shared<ClipStoreSQLite>(history.pool, clock, dataFolder.filePath(u"thumbs"_qs));
        makeSink(history.store);
    }

    void makeSink(std::shared_ptr<ClipStore> store)
    {
        sink = std::make_unique<ClipboardCaptureSink>(std::move(store), pasteboard, ledger, fileAccess,
                                                      mainQueue, executor, clock);
        sink->onDelivered = [this](const CaptureDelivery& delivery) {
            reports.push_back({delivery, storedCount(), pasteboard.items()});
        };
    }

    std::int64_t storedCount() const
    {
        if (!history.store) return -1;
        auto count = history.store->count(std::nullopt);
        return count ? *count : -1;
    }

    bool waitForReports(std::size_t count)
    {
        return QTest::qWaitFor([&] { return reports.size() >= count; },
                               capture_sink_test::kDeadlineMilliseconds);
    }

    // The newest live clip with its representations.
    std::pair<ClipItem, std::vector<Representation>> newestClip() const
    {
        auto page = history.store->page(SearchQuery{}, std::nullopt, false, 1, std::nullopt);
        EXPECT_TRUE(page.has_value());
        if (!page || page->items.empty()) return {};
        const ClipItem item = page->items.front();
        auto reps = history.store->representations(item.id);
        EXPECT_TRUE(reps.has_value());
        return {item, reps.value_or(std::vector<Representation>{})};
    }

    QString captureFolder() const { return home.filePath(u"Pictures/Tulvo"_qs); }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kNow);
    QtMainQueue mainQueue{clock};
    ThreadPoolExecutor executor;
    TemporaryHome home;
    QTemporaryDir dataFolder;
    // A real history in the data folder; the store goes before the database it uses.
    struct History {
        std::shared_ptr<db::Pool> pool;
        std::shared_ptr<ClipStoreSQLite> store;
    } history;
    FakePasteboard pasteboard;
    OwnPasteboardLedger ledger;
    std::shared_ptr<const SecurityScopedFileAccess> fileAccess = std::make_shared<SecurityScopedFileAccess>();
    std::unique_ptr<ClipboardCaptureSink> sink;
    std::vector<capture_sink_test::Report> reports;
};

TEST_F(ClipboardCaptureSinkTest, AScreenshotIsCopiedAndStoredThenReported)
{
    const QByteArray png = capture_sink_test::pngOf(640, 320);
    sink->deliver(png);
    // Deliveries return at once; the work comes later.
    EXPECT_TRUE(reports.empty());
    ASSERT_TRUE(waitForReports(1));

    const auto& report = reports.front();
    EXPECT_EQ(report.delivery,
              (CaptureDelivery{CaptureDelivery::Image{png}, std::nullopt, true, std::nullopt}));
    EXPECT_EQ(report.clipsStored, 1);
    EXPECT_EQ(report.clipboard,
              std::vector<GeneralPasteboard::Item>{capture_sink_test::stampedItem({UTI::png, png})});
    // The monitor will see this change as content already in the history.
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::alreadyRecorded);

    const auto [item, reps] = newestClip();
    EXPECT_EQ(item.kind, ClipKind::image);
    EXPECT_EQ(item.subkind, ClipSubkind::screenshot);
    EXPECT_EQ(item.contentHash, ContentHash::image(png));
    EXPECT_EQ(item.byteSize, png.size());
    EXPECT_EQ(item.createdAt, kNow);
    EXPECT_EQ(item.source, std::nullopt);
    EXPECT_EQ(reps, (std::vector<Representation>{{UTI::png, png}}));
    ASSERT_TRUE(item.thumbPath.has_value());
    const QImage thumbnail(*item.thumbPath);
    EXPECT_EQ(thumbnail.size(), QSize(480, 240));
}

TEST_F(ClipboardCaptureSinkTest, APictureHandedWithThePNGMakesTheThumbnailWithoutDecodingThePNG)
{
    // The PNG shows something else at another size: a thumbnail decoded from it would show that.
    const QByteArray png = capture_sink_test::pngOf(100, 100, Qt::red);
    QImage picture(960, 480, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkCyan);
    sink->deliver(png, true, picture);
    ASSERT_TRUE(waitForReports(1));

    // The bytes stored and copied are the PNG as handed in; the picture goes on for the card.
    EXPECT_EQ(reports.front().delivery,
              (CaptureDelivery{CaptureDelivery::Image{png, picture}, std::nullopt, true, std::nullopt}));
    EXPECT_EQ(reports.front().clipboard,
              std::vector<GeneralPasteboard::Item>{capture_sink_test::stampedItem({UTI::png, png})});
    const auto [item, reps] = newestClip();
    EXPECT_EQ(reps, (std::vector<Representation>{{UTI::png, png}}));
    ASSERT_TRUE(item.thumbPath.has_value());
    const QImage thumbnail(*item.thumbPath);
    EXPECT_EQ(thumbnail.size(), QSize(480, 240));
    EXPECT_EQ(thumbnail.pixelColor(240, 120), QColor(Qt::darkCyan));
}

TEST_F(ClipboardCaptureSinkTest, WithCopyingOffTheClipboardIsLeftAlone)
{
    pasteboard.setItems({{Representation{UTI::plainText, "before"}}});
    const QByteArray png = capture_sink_test::pngOf(10, 10);
    sink->deliver(png, false);
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(reports.front().delivery,
              (CaptureDelivery{CaptureDelivery::Image{png}, std::nullopt, false, std::nullopt}));
    EXPECT_EQ(reports.front().clipsStored, 1);
    EXPECT_EQ(pasteboard.writes(), 0);
    EXPECT_EQ(pasteboard.items().front().front().data, QByteArray("before"));
}

TEST_F(ClipboardCaptureSinkTest, FromTwentyMebibytesAScreenshotIsSavedAsAFileClip)
{
    const QString fileName = CaptureOutputPolicy::screenshotFilename(
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(kNow * 1000)), BuildTarget::tulvoDirect,
        u"png"_qs);
    const QString filePath = captureFolder() + u'/' + fileName;

    // Just below the threshold: an image clip holding the PNG itself, with a thumbnail of at most
    // 480 pixels.
    const QByteArray small =
        capture_sink_test::pngOfSize(CaptureOutputPolicy::pngFileThreshold - 1, 2000, 1000);
    ASSERT_EQ(small.size(), 20971519);
    sink->deliver(small, true);
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(reports[0].delivery.fileURL, std::nullopt);
    {
        const auto [item, reps] = newestClip();
        EXPECT_EQ(item.kind, ClipKind::image);
        EXPECT_EQ(item.subkind, ClipSubkind::screenshot);
        EXPECT_EQ(reps, (std::vector<Representation>{{UTI::png, small}}));
        ASSERT_TRUE(item.thumbPath.has_value());
        EXPECT_EQ(QImage(*item.thumbPath).size(), QSize(480, 240));
    }
    EXPECT_FALSE(QFile::exists(filePath));

    // At the threshold: a file in the capture folder, named by the sink's clock, in the history as
    // an image file and on the clipboard as its URL. The file is written off the main thread.
    std::vector<bool> writesOnMainThread;
    sink->pngFileWrite = [&writesOnMainThread](QIODevice& file, const QByteArray& bytes) {
        writesOnMainThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        return file.write(bytes);
    };
    const QByteArray large = capture_sink_test::pngOfSize(CaptureOutputPolicy::pngFileThreshold);
    ASSERT_EQ(large.size(), 20971520);
    sink->deliver(large, true);
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(writesOnMainThread, std::vector<bool>{false});
    const QUrl url = QUrl::fromLocalFile(filePath);
    EXPECT_EQ(reports[1].delivery, (CaptureDelivery{CaptureDelivery::Image{large}, url, true, std::nullopt}));
    EXPECT_EQ(reports[1].clipsStored, 2);
    EXPECT_EQ(reports[1].clipboard, std::vector<GeneralPasteboard::Item>{
                                        capture_sink_test::stampedItem({UTI::fileURL, url.toEncoded()})});
    QFile saved(filePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), large);

    const auto [item, reps] = newestClip();
    EXPECT_EQ(item.kind, ClipKind::fileURL);
    EXPECT_EQ(item.subkind, ClipSubkind::imageFile);
    EXPECT_EQ(item.contentHash, ContentHash::fileURLs({filePath}));
    EXPECT_EQ(reps, (std::vector<Representation>{{UTI::fileURL, url.toEncoded()}}));
    EXPECT_EQ(item.byteSize, url.toEncoded().size());
    EXPECT_TRUE(item.thumbPath.has_value());
}

TEST_F(ClipboardCaptureSinkTest, ALargeScreenshotThatCannotBeSavedStaysInTheHistory)
{
    // A regular file where the capture folder should be.
    ASSERT_TRUE(home.dir().mkpath(u"Pictures"_qs));
    QFile blocker(captureFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const QByteArray large = capture_sink_test::pngOfSize(CaptureOutputPolicy::pngFileThreshold);
    sink->deliver(large);
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(reports[0].delivery,
              (CaptureDelivery{CaptureDelivery::Image{large}, std::nullopt, true, std::nullopt}));
    EXPECT_EQ(reports[0].clipboard,
              std::vector<GeneralPasteboard::Item>{capture_sink_test::stampedItem({UTI::png, large})});
    EXPECT_EQ(newestClip().first.subkind, ClipSubkind::screenshot);
}

TEST_F(ClipboardCaptureSinkTest, TwoLargeScreenshotsWithinOneSecondKeepTheirOwnFiles)
{
    const QByteArray first = capture_sink_test::pngOfSize(CaptureOutputPolicy::pngFileThreshold);
    QByteArray second = first;
    second[second.size() - 1] = '\x01';
    sink->deliver(first);
    clock->advance(0.5);
    sink->deliver(second);
    ASSERT_TRUE(waitForReports(2));

    ASSERT_TRUE(reports[0].delivery.fileURL.has_value());
    ASSERT_TRUE(reports[1].delivery.fileURL.has_value());
    const QString name = CaptureOutputPolicy::screenshotFilename(
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(kNow * 1000)), BuildTarget::tulvoDirect,
        u"png"_qs);
    EXPECT_EQ(reports[0].delivery.fileURL->fileName(), name);
    EXPECT_EQ(reports[1].delivery.fileURL->fileName(), CaptureOutputPolicy::numberedFilename(name, 2));
    // Each history clip names the file holding its own screenshot.
    for (const capture_sink_test::Report& report : reports) {
        QFile saved(report.delivery.fileURL->toLocalFile());
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), report.delivery.imageData());
    }
    EXPECT_EQ(storedCount(), 2);
}

TEST_F(ClipboardCaptureSinkTest, LargeScreenshotsGoToTheChosenSaveFolder)
{
    settings_testing::SettingsRig settings(home.filePath(u".config/Tulvo/settings.json"_qs));
    const CaptureSaveFolder folder = CaptureSaveFolder::captures();
    ASSERT_TRUE(home.dir().mkpath(u"Shots"_qs));
    ASSERT_TRUE(folder.setFolder(QUrl::fromLocalFile(home.filePath(u"Shots"_qs)), *settings.service));
    sink->useSaveFolder(folder, *settings.service);

    sink->deliver(capture_sink_test::pngOfSize(CaptureOutputPolicy::pngFileThreshold));
    ASSERT_TRUE(waitForReports(1));
    ASSERT_TRUE(reports[0].delivery.fileURL.has_value());
    EXPECT_EQ(QFileInfo(reports[0].delivery.fileURL->toLocalFile()).path(), home.filePath(u"Shots"_qs));
    EXPECT_FALSE(QFileInfo::exists(captureFolder()));
}

TEST_F(ClipboardCaptureSinkTest, ADeliveryClaimsTheCopyOnlyWhenTheClipboardTookIt)
{
    pasteboard.setWritable(false);
    const QByteArray small = capture_sink_test::pngOf(10, 10);
    const QByteArray large = capture_sink_test::pngOfSize(CaptureOutputPolicy::pngFileThreshold);
    const QUrl media = QUrl::fromLocalFile(dataFolder.filePath(u"take.m4a"_qs));
    sink->deliver(small, true);
    sink->deliver(large, true);
    sink->deliver(media);
    ASSERT_TRUE(waitForReports(3));
    for (const capture_sink_test::Report& report : reports) {
        EXPECT_FALSE(report.delivery.copiedToClipboard);
        EXPECT_TRUE(report.clipboard.empty());
    }
    // Stored all the same.
    EXPECT_EQ(reports[0].delivery.content, CaptureDelivery::Content(CaptureDelivery::Image{small}));
    EXPECT_TRUE(reports[1].delivery.fileURL.has_value());
    EXPECT_EQ(reports[2].delivery.fileURL, media);
    EXPECT_EQ(storedCount(), 3);
}

TEST_F(ClipboardCaptureSinkTest, ARecordingBecomesAFileClipWithItsFirstFrame)
{
    const QString ffmpeg = QStandardPaths::findExecutable(u"ffmpeg"_qs);
    ASSERT_FALSE(ffmpeg.isEmpty()) << "ffmpeg is not installed";
    const QString movie = dataFolder.filePath(u"Screen Recording.mov"_qs);
    QProcess encode;
    encode.start(ffmpeg, {u"-v"_qs, u"error"_qs, u"-f"_qs, u"lavfi"_qs, u"-i"_qs,
                          u"color=c=red:s=960x540:d=1"_qs, u"-c:v"_qs, u"mpeg4"_qs, u"-y"_qs, movie});
    ASSERT_TRUE(encode.waitForFinished(60000));
    ASSERT_EQ(encode.exitCode(), 0) << encode.readAllStandardError().toStdString();

    const QUrl url = QUrl::fromLocalFile(movie);
    sink->deliver(url);
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(reports[0].delivery, (CaptureDelivery{CaptureDelivery::Media{url}, url, true, std::nullopt}));
    EXPECT_EQ(reports[0].clipsStored, 1);
    EXPECT_EQ(reports[0].clipboard, std::vector<GeneralPasteboard::Item>{
                                        capture_sink_test::stampedItem({UTI::fileURL, url.toEncoded()})});

    const auto [item, reps] = newestClip();
    EXPECT_EQ(item.kind, ClipKind::fileURL);
    EXPECT_EQ(item.subkind, ClipSubkind::recording);
    ASSERT_TRUE(item.thumbPath.has_value());
    const QImage frame(*item.thumbPath);
    EXPECT_EQ(frame.size(), QSize(480, 270));
    EXPECT_GT(QColor(frame.pixel(240, 135)).red(), 200);
}

TEST_F(ClipboardCaptureSinkTest, TheSameScreenshotTwiceIsOneClipUsedAgain)
{
    const QByteArray png = capture_sink_test::pngOf(20, 20);
    sink->deliver(png);
    ASSERT_TRUE(waitForReports(1));
    const ClipItem first = newestClip().first;
    clock->advance(60);
    sink->deliver(png);
    ASSERT_TRUE(waitForReports(2));
    const ClipItem second = newestClip().first;
    EXPECT_EQ(storedCount(), 1);
    EXPECT_EQ(second.id, first.id);
    EXPECT_EQ(second.lastUsedAt, kNow + 60);
}

TEST(ClipboardCaptureSinkFileClip, SubkindAndThumbnailFollowTheExtension)
{
    const SecurityScopedFileAccess access;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return folder.filePath(name);
    };
    const QString picture = write(u"export.PNG"_qs, capture_sink_test::pngOf(1000, 500));
    const QString brokenPicture = write(u"broken.gif"_qs, "not a picture");
    const QString voice = write(u"voice.m4a"_qs, "audio");
    const QString notes = write(u"notes.txt"_qs, "text");
    struct Case {
        QString path;
        ClipSubkind subkind;
        std::optional<QSize> thumbnail;
    };
    const Case cases[] = {
        {picture, ClipSubkind::imageFile, QSize(480, 240)},
        {brokenPicture, ClipSubkind::imageFile, std::nullopt},
        {folder.filePath(u"gone.png"_qs), ClipSubkind::imageFile, std::nullopt},
        // A broken or missing movie has no first frame.
        {folder.filePath(u"gone.mp4"_qs), ClipSubkind::recording, std::nullopt},
        {voice, ClipSubkind::audioFile, std::nullopt},
        {notes, ClipSubkind::none, std::nullopt},
        {folder.filePath(u".mov"_qs), ClipSubkind::none, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QUrl url = QUrl::fromLocalFile(c.path);
        const CapturedClip clip = ClipboardCaptureSink::fileClip(access, url, 5.0);
        EXPECT_EQ(clip.kind, ClipKind::fileURL);
        EXPECT_EQ(clip.subkind, c.subkind);
        EXPECT_EQ(clip.plainText, c.path);
        EXPECT_FALSE(clip.preview.isEmpty());
        EXPECT_EQ(clip.representations, (std::vector<Representation>{{UTI::fileURL, url.toEncoded()}}));
        EXPECT_EQ(clip.totalBytes, url.toEncoded().size());
        EXPECT_EQ(clip.contentHash, ContentHash::fileURLs({c.path}));
        EXPECT_EQ(clip.source, std::nullopt);
        EXPECT_EQ(clip.capturedAt, 5.0);
        if (c.thumbnail) {
            ASSERT_TRUE(clip.thumbnailPNG.has_value());
            EXPECT_EQ(QImage::fromData(*clip.thumbnailPNG).size(), *c.thumbnail);
        } else {
            EXPECT_EQ(clip.thumbnailPNG, std::nullopt);
        }
    }
}

// The same sink over the in-memory store, for what a real store cannot be made to do: hold a call
// midway, or fail.
class ClipboardCaptureSinkInMemoryStoreTest : public ClipboardCaptureSinkTest {
protected:
    using Operation = InMemoryClipStore::Operation;

    void SetUp() override
    {
        testing::widgetApplication();
        makeSink(store);
    }

    // Runs every piece of work already posted to the main thread.
    static void drainEvents()
    {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // What the sink asked of the store, in order.
    std::vector<Operation> operations() const
    {
        std::vector<Operation> asked;
        for (const InMemoryClipStore::Call& call : store->calls())
            asked.push_back(call.operation);
        return asked;
    }

    // No clock of its own: a clip's times are the capture's stamp.
    std::shared_ptr<InMemoryClipStore> store = std::make_shared<InMemoryClipStore>();
};

TEST_F(ClipboardCaptureSinkInMemoryStoreTest, ASinkReleasedBeforeItsWorkStartsDoesNothing)
{
    sink->deliver(capture_sink_test::pngOf(8, 8));
    sink->deliver(QUrl::fromLocalFile(u"/tmp/recording.mov"_qs));
    sink.reset();
    drainEvents();
    EXPECT_TRUE(store->calls().empty()) << "the store was asked";
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(pasteboard.writes(), 0);
}

TEST_F(ClipboardCaptureSinkInMemoryStoreTest,
       ASinkReleasedWhileStoringLetsTheClipLandButWritesAndReportsNothing)
{
    std::binary_semaphore started(0);
    std::binary_semaphore proceed(0);
    store->setOnCall(Operation::ingest, [&] {
        started.release();
        proceed.acquire();
    });
    sink->deliver(capture_sink_test::pngOf(8, 8));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return started.try_acquire(); }, capture_sink_test::kDeadlineMilliseconds));
    proceed.release();
    sink.reset(); // waits for the store call under way
    EXPECT_EQ(operations(), std::vector<Operation>{Operation::ingest});
    const std::optional<ClipItem> stored = store->storedClip(1);
    ASSERT_TRUE(stored.has_value()) << "the clip did not land";
    EXPECT_EQ(stored->kind, ClipKind::image);
    drainEvents();
    EXPECT_TRUE(reports.empty());
    // The screenshot went onto the clipboard before it was stored; nothing more was written.
    EXPECT_EQ(pasteboard.writes(), 1);
}

TEST_F(ClipboardCaptureSinkInMemoryStoreTest, AScreenshotIsOnTheClipboardWhileItsClipIsStillBeingStored)
{
    std::vector<GeneralPasteboard::Item> clipboardWhileStoring;
    int writesWhileStoring = -1;
    store->setOnCall(Operation::ingest, [&] {
        clipboardWhileStoring = pasteboard.items();
        writesWhileStoring = pasteboard.writes();
    });
    const QByteArray png = capture_sink_test::pngOf(12, 12);
    sink->deliver(png);
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(writesWhileStoring, 1);
    EXPECT_EQ(clipboardWhileStoring,
              std::vector<GeneralPasteboard::Item>{capture_sink_test::stampedItem({UTI::png, png})});
    // Marked as recorded, so the clipboard monitor does not store it a second time.
    EXPECT_EQ(ledger.kind(pasteboard.changeCount()), OwnPasteboardWrite::alreadyRecorded);
    EXPECT_EQ(operations(), std::vector<Operation>{Operation::ingest});
    EXPECT_TRUE(reports[0].delivery.copiedToClipboard);
    EXPECT_EQ(pasteboard.writes(), 1);
}

TEST_F(ClipboardCaptureSinkInMemoryStoreTest, AStoreFailureIsLoggedAndStillCopiesAndReports)
{
    const LogCapture log(u"tulvo.capture"_qs);
    store->failNext(Operation::ingest, 1, StoreFailure::database(10, u"disk I/O error"_qs));
    const QUrl url = QUrl::fromLocalFile(u"/tmp/take.m4a"_qs);
    sink->deliver(url);
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(reports[0].delivery, (CaptureDelivery{CaptureDelivery::Media{url}, url, true, std::nullopt}));
    EXPECT_EQ(pasteboard.items(), std::vector<GeneralPasteboard::Item>{
                                      capture_sink_test::stampedItem({UTI::fileURL, url.toEncoded()})});
    EXPECT_EQ(operations(), std::vector<Operation>{Operation::ingest});

    // Kind, size and error; the file's name is the clip's content and stays out.
    const qsizetype size = url.toEncoded().size();
    EXPECT_EQ(log.lines(),
              std::vector<QString>{u"capture not stored: kind=fileURL subkind=audioFile bytes="_qs +
                                   QString::number(size) + u" error=database error 10: disk I/O error"_qs});
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(u"take"_qs));
}

TEST_F(ClipboardCaptureSinkInMemoryStoreTest, AScreenshotTheStoreRefusesIsLoggedAndStillCopied)
{
    const LogCapture log(u"tulvo.capture"_qs);
    store->failNext(Operation::ingest, 1, StoreFailure::database(13, u"database or disk is full"_qs));
    const QByteArray png = capture_sink_test::pngOf(12, 12);
    sink->deliver(png);
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(reports[0].delivery,
              (CaptureDelivery{CaptureDelivery::Image{png}, std::nullopt, true, std::nullopt}));
    EXPECT_EQ(log.lines(),
              std::vector<QString>{u"capture not stored: kind=image subkind=screenshot bytes="_qs +
                                   QString::number(png.size()) +
                                   u" error=database error 13: database or disk is full"_qs});
}

TEST_F(ClipboardCaptureSinkInMemoryStoreTest, AnAudioRecordingIsAnAudioFileClipWithoutThumbnail)
{
    int clipboardWritesWhileStoring = -1;
    store->setOnCall(Operation::ingest, [&] { clipboardWritesWhileStoring = pasteboard.writes(); });
    const QUrl url = QUrl::fromLocalFile(u"/tmp/Audio Recording.m4a"_qs);
    sink->deliver(url);
    ASSERT_TRUE(waitForReports(1));
    EXPECT_EQ(operations(), std::vector<Operation>{Operation::ingest});
    const std::vector<InMemoryClipStore::Call> ingests = store->calls(Operation::ingest);
    ASSERT_EQ(ingests.size(), 1u);
    ASSERT_EQ(ingests[0].ids.size(), 1u);
    const std::optional<ClipItem> ingested = store->storedClip(ingests[0].ids[0]);
    ASSERT_TRUE(ingested.has_value());
    EXPECT_EQ(ingested->kind, ClipKind::fileURL);
    EXPECT_EQ(ingested->subkind, ClipSubkind::audioFile);
    EXPECT_EQ(ingested->thumbPath, std::nullopt);
    EXPECT_EQ(store->thumbnail(ingested->id), std::nullopt);
    EXPECT_EQ(ingested->plainText, u"/tmp/Audio Recording.m4a"_qs);
    EXPECT_EQ(ingested->createdAt, kNow);
    // The clipboard changes only once the clip is in the history.
    EXPECT_EQ(clipboardWritesWhileStoring, 0);
    EXPECT_EQ(pasteboard.writes(), 1);
}

// Every read of a clip's file starts with an access through the bookmark store: this one notes
// whether each began on the main thread.
class ThreadNotingBookmarks final : public FileBookmarkStoring {
public:
    struct Begun {
        QString path;
        bool onMainThread = false;
    };

    ScopedBookmarkAccess beginAccess(const std::vector<QString>& paths) override
    {
        const bool onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        ScopedBookmarkAccess access;
        std::lock_guard lock(m_mutex);
        for (const QString& path : paths) {
            m_begun.push_back({path, onMainThread});
            access.entries.push_back({QUrl::fromLocalFile(path), false});
        }
        return access;
    }
    void save(const Bookmarks&) override {}
    Bookmarks bookmarks(const std::vector<QString>&) override { return {}; }
    std::int64_t count() override { return 0; }
    void pruneUnreferenced() override {}

    std::vector<Begun> begun() const
    {
        std::lock_guard lock(m_mutex);
        return m_begun;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Begun> m_begun;
};

TEST_F(ClipboardCaptureSinkInMemoryStoreTest, FilesNamedLikeMediaAreOpenedOffTheMainThread)
{
    auto bookmarks = std::make_shared<ThreadNotingBookmarks>();
    auto sandboxed = std::make_shared<SecurityScopedFileAccess>(
        BuildTarget::tulvoAppStore, std::make_shared<FakeSecurityScopedBookmarkPlatform>());
    sandboxed->setStore(bookmarks);
    fileAccess = sandboxed;
    makeSink(store);

    // A picture, and a file that only says it is a video.
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString picture = files.filePath(u"shot.png"_qs);
    const QString notAVideo = files.filePath(u"take.mp4"_qs);
    for (const auto& [path, bytes] : {std::pair{picture, capture_sink_test::pngOf(32, 16)},
                                      std::pair{notAVideo, QByteArray("no frames in here")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    sink->deliver(QUrl::fromLocalFile(picture));
    sink->deliver(QUrl::fromLocalFile(notAVideo));
    ASSERT_TRUE(waitForReports(2));

    const std::vector<ThreadNotingBookmarks::Begun> begun = bookmarks->begun();
    ASSERT_EQ(begun.size(), 2u);
    EXPECT_EQ(begun[0].path, picture);
    EXPECT_EQ(begun[1].path, notAVideo);
    for (const ThreadNotingBookmarks::Begun& access : begun)
        EXPECT_FALSE(access.onMainThread) << access.path.toStdString();
    // The picture was read all the same; the other file was refused as a video.
    const std::vector<InMemoryClipStore::Call> ingests = store->calls(Operation::ingest);
    ASSERT_EQ(ingests.size(), 2u);
    ASSERT_EQ(ingests[0].ids.size(), 1u);
    ASSERT_EQ(ingests[1].ids.size(), 1u);
    EXPECT_TRUE(store->thumbnail(ingests[0].ids[0]).has_value());
    EXPECT_EQ(store->thumbnail(ingests[1].ids[0]), std::nullopt);
}

namespace capture_sink_test {

// A clipboard that can offer data before it exists: it keeps the promise of its last such write.
class PromisingPasteboard final : public GeneralPasteboard {
public:
    int changeCount() const override
    {
        std::lock_guard guard(m_mutex);
        return m_changeCount;
    }
    std::vector<std::vector<QString>> itemTypes() override
    {
        std::lock_guard guard(m_mutex);
        std::vector<std::vector<QString>> types;
        for (const Item& item : m_items) {
            auto& itemTypes = types.emplace_back();
            for (const Representation& representation : item)
                itemTypes.push_back(representation.uti);
        }
        return types;
    }
    std::optional<QByteArray> data(std::size_t item, const QString& uti) override
    {
        std::lock_guard guard(m_mutex);
        if (item >= m_items.size()) return std::nullopt;
        if (m_promised && uti == m_promisedType) return m_promised->made();
        for (const Representation& representation : m_items[item])
            if (representation.uti == uti) return representation.data;
        return std::nullopt;
    }
    std::optional<int> write(const std::vector<Item>& items,
                             const std::function<void(int changeCount)>& beforeVisible) override
    {
        std::lock_guard guard(m_mutex);
        ++m_writes;
        m_promised.reset();
        return take(items, beforeVisible);
    }
    std::optional<int> writePromised(const std::vector<Item>& items, const QString& promisedType,
                                     std::shared_ptr<PromisedData> promised,
                                     const std::function<void(int changeCount)>& beforeVisible) override
    {
        std::lock_guard guard(m_mutex);
        ++m_promisedWrites;
        m_promisedType = promisedType;
        m_promised = std::move(promised);
        return take(items, beforeVisible);
    }

    std::vector<Item> items() const
    {
        std::lock_guard guard(m_mutex);
        return m_items;
    }
    std::shared_ptr<PromisedData> promised() const
    {
        std::lock_guard guard(m_mutex);
        return m_promised;
    }
    int writes() const
    {
        std::lock_guard guard(m_mutex);
        return m_writes;
    }
    int promisedWrites() const
    {
        std::lock_guard guard(m_mutex);
        return m_promisedWrites;
    }

private:
    int take(const std::vector<Item>& items, const std::function<void(int)>& beforeVisible)
    {
        const int next = m_changeCount + 1;
        if (beforeVisible) beforeVisible(next);
        m_items = items;
        m_changeCount = next;
        return next;
    }

    mutable std::mutex m_mutex;
    int m_changeCount = 0;
    std::vector<Item> m_items;
    QString m_promisedType;
    std::shared_ptr<PromisedData> m_promised;
    int m_writes = 0;
    int m_promisedWrites = 0;
};

QImage pictureOf(int width, int height, Qt::GlobalColor color = Qt::darkCyan)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(color);
    return picture;
}

QByteArray encoded(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

} // namespace capture_sink_test

// The sink over a clipboard that takes a screenshot before its PNG is made.
class ClipboardCaptureSinkOfferTest : public ClipboardCaptureSinkInMemoryStoreTest {
protected:
    void SetUp() override
    {
        testing::widgetApplication();
        sink = std::make_unique<ClipboardCaptureSink>(store, promising, ledger, fileAccess, mainQueue,
                                                      executor, clock);
        sink->onDelivered = [this](const CaptureDelivery& delivery) {
            reports.push_back(
                {delivery, static_cast<std::int64_t>(store->calls().size()), promising.items()});
        };
    }

    capture_sink_test::PromisingPasteboard promising;
};

TEST_F(ClipboardCaptureSinkOfferTest,
       AnOfferedScreenshotIsOnTheClipboardBeforeItsPNGAndIsStoredWithoutASecondWrite)
{
    const QImage picture = capture_sink_test::pictureOf(40, 30);
    const QByteArray png = capture_sink_test::encoded(picture);
    const auto pending = sink->offerToClipboard(picture);
    ASSERT_TRUE(pending);

    EXPECT_EQ(promising.promisedWrites(), 1);
    EXPECT_EQ(promising.writes(), 0);
    EXPECT_EQ(promising.items(),
              std::vector<GeneralPasteboard::Item>{capture_sink_test::stampedItem({UTI::png, {}})});
    ASSERT_TRUE(promising.promised());
    EXPECT_EQ(promising.promised()->made(), std::nullopt);
    // Already in the history as far as the clipboard monitor is concerned.
    EXPECT_EQ(ledger.kind(promising.changeCount()), OwnPasteboardWrite::alreadyRecorded);
    drainEvents();
    EXPECT_TRUE(store->calls().empty());

    // The PNG is handed over where it was made.
    std::thread([&] { pending->fulfil(png); }).join();
    EXPECT_EQ(promising.data(0, UTI::png), png);

    sink->deliver(png, true, picture);
    ASSERT_TRUE(waitForReports(1));
    EXPECT_TRUE(reports[0].delivery.copiedToClipboard);
    EXPECT_EQ(reports[0].delivery.content, CaptureDelivery::Content(CaptureDelivery::Image{png, picture}));
    EXPECT_EQ(operations(), std::vector<Operation>{Operation::ingest});
    const std::optional<ClipItem> stored = store->storedClip(1);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->kind, ClipKind::image);
    EXPECT_EQ(stored->contentHash, ContentHash::image(png));
    EXPECT_EQ(promising.writes(), 0);
    EXPECT_EQ(promising.promisedWrites(), 1);
}

TEST_F(ClipboardCaptureSinkOfferTest, EachDeliveryOfAnOfferedScreenshotLeavesTheNewestOnTheClipboard)
{
    const QImage first = capture_sink_test::pictureOf(20, 20, Qt::red);
    const QImage second = capture_sink_test::pictureOf(20, 20, Qt::blue);
    const QByteArray firstPNG = capture_sink_test::encoded(first);
    const QByteArray secondPNG = capture_sink_test::encoded(second);
    const auto firstPending = sink->offerToClipboard(first);
    const auto secondPending = sink->offerToClipboard(second);
    ASSERT_TRUE(firstPending && secondPending);
    firstPending->fulfil(firstPNG);
    secondPending->fulfil(secondPNG);
    sink->deliver(firstPNG, true, first);
    sink->deliver(secondPNG, true, second);
    ASSERT_TRUE(waitForReports(2));
    EXPECT_TRUE(reports[0].delivery.copiedToClipboard);
    EXPECT_TRUE(reports[1].delivery.copiedToClipboard);
    // The first delivery did not put its screenshot back over the second.
    EXPECT_EQ(promising.writes(), 0);
    EXPECT_EQ(promising.data(0, UTI::png), secondPNG);
    EXPECT_EQ(operations(), (std::vector<Operation>{Operation::ingest, Operation::ingest}));
}

TEST_F(ClipboardCaptureSinkOfferTest, AnOfferDroppedBeforeItsPNGIsMadeRefusesReadersAndAnotherPNGIsWritten)
{
    auto pending = sink->offerToClipboard(capture_sink_test::pictureOf(16, 16));
    ASSERT_TRUE(pending);
    const std::shared_ptr<PromisedData> offered = promising.promised();
    pending.reset();
    // Nothing will come: readers waiting for it get an empty answer, which refuses them.
    EXPECT_EQ(offered->made(), QByteArray());

    const QByteArray other = capture_sink_test::pngOf(16, 16);
    sink->deliver(other, true);
    ASSERT_TRUE(waitForReports(1));
    EXPECT_TRUE(reports[0].delivery.copiedToClipboard);
    EXPECT_EQ(promising.writes(), 1);
    EXPECT_EQ(promising.items(),
              std::vector<GeneralPasteboard::Item>{capture_sink_test::stampedItem({UTI::png, other})});
}

TEST_F(ClipboardCaptureSinkOfferTest, APictureAsLargeAsAFileScreenshotIsOnTheClipboardBeforeItsPNG)
{
    // 2600 x 2100 pixels of four bytes reach the size from which a screenshot is kept as a file;
    // whether it is depends on the PNG, which is not made yet.
    const QImage picture = capture_sink_test::pictureOf(2600, 2100);
    ASSERT_GE(picture.sizeInBytes(), CaptureOutputPolicy::pngFileThreshold);
    struct Case {
        const char* name;
        QByteArray png;
        bool keptAsFile;
    };
    const std::vector<Case> cases{
        {"a PNG below the file size", capture_sink_test::pngOfSize(CaptureOutputPolicy::pngFileThreshold - 1),
         false},
        {"a PNG of the file size", capture_sink_test::pngOfSize(CaptureOutputPolicy::pngFileThreshold), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        const int writesBefore = promising.writes();
        const auto pending = sink->offerToClipboard(picture);
        ASSERT_TRUE(pending);
        ASSERT_TRUE(promising.promised());
        EXPECT_EQ(promising.items(),
                  std::vector<GeneralPasteboard::Item>{capture_sink_test::stampedItem({UTI::png, {}})});
        pending->fulfil(c.png);
        EXPECT_EQ(promising.data(0, UTI::png), c.png);

        sink->deliver(c.png, true, picture);
        ASSERT_TRUE(waitForReports(1));
        EXPECT_TRUE(reports[0].delivery.copiedToClipboard);
        if (!c.keptAsFile) {
            // The picture offered stays: nothing is written over it.
            EXPECT_EQ(reports[0].delivery.fileURL, std::nullopt);
            EXPECT_EQ(promising.writes(), writesBefore);
            EXPECT_EQ(promising.data(0, UTI::png), c.png);
            continue;
        }
        // Its file takes the picture's place, as for a screenshot copied after it was encoded.
        ASSERT_TRUE(reports[0].delivery.fileURL.has_value());
        const QUrl url = *reports[0].delivery.fileURL;
        EXPECT_EQ(promising.writes(), writesBefore + 1);
        EXPECT_EQ(promising.items(), std::vector<GeneralPasteboard::Item>{
                                         capture_sink_test::stampedItem({UTI::fileURL, url.toEncoded()})});
        QFile saved(url.toLocalFile());
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), c.png);
    }
}

TEST_F(ClipboardCaptureSinkInMemoryStoreTest, NoOfferIsMadeWhereTheScreenshotCannotGoOnTheClipboardEarly)
{
    capture_sink_test::PromisingPasteboard promising;
    ClipboardCaptureSink promisingSink(store, promising, ledger, fileAccess, mainQueue, executor, clock);
    struct Case {
        const char* name;
        ClipboardCaptureSink& sink;
        QImage picture;
    };
    const std::vector<Case> cases{
        {"no picture", promisingSink, QImage()},
        {"a clipboard that offers nothing before it exists", *sink, capture_sink_test::pictureOf(16, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.sink.offerToClipboard(c.picture), nullptr);
    }
    EXPECT_EQ(promising.promisedWrites() + promising.writes(), 0);
    EXPECT_EQ(pasteboard.writes(), 0);

    // Delivered as usual, it is copied then.
    const QByteArray png = capture_sink_test::pngOf(16, 16);
    sink->deliver(png, true, capture_sink_test::pictureOf(16, 16));
    ASSERT_TRUE(waitForReports(1));
    EXPECT_TRUE(reports[0].delivery.copiedToClipboard);
    EXPECT_EQ(pasteboard.writes(), 1);
}

TEST(ManualSnippetFactory, BuildsTheClipOfTheTrimmedText)
{
    struct Case {
        QString typed;
        std::optional<QString> stored;
        ClipKind kind;
        ClipSubkind subkind;
    };
    const Case cases[] = {
        {u"   \n"_qs, std::nullopt, ClipKind::text, ClipSubkind::none},
        {u""_qs, std::nullopt, ClipKind::text, ClipSubkind::none},
        {u"\n\n  Dear team,\nthanks \t\n"_qs, u"Dear team,\nthanks"_qs, ClipKind::text, ClipSubkind::none},
        {u" #ff8800 "_qs, u"#ff8800"_qs, ClipKind::color, ClipSubkind::none},
        {u"https://example.com/page\n"_qs, u"https://example.com/page"_qs, ClipKind::link, ClipSubkind::link},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const auto clip = ManualSnippetFactory::textClip(c.typed, 42.5);
        if (!c.stored) {
            EXPECT_EQ(clip, std::nullopt);
            continue;
        }
        ASSERT_TRUE(clip.has_value());
        const QByteArray utf8 = c.stored->toUtf8();
        EXPECT_EQ(clip->representations, (std::vector<Representation>{{UTI::plainText, utf8}}));
        EXPECT_EQ(clip->plainText, c.stored);
        EXPECT_EQ(clip->contentHash, ContentHash::text(*c.stored));
        EXPECT_EQ(clip->kind, c.kind);
        EXPECT_EQ(clip->subkind, c.subkind);
        EXPECT_EQ(clip->totalBytes, utf8.size());
        EXPECT_EQ(clip->capturedAt, 42.5);
        EXPECT_EQ(clip->source, std::nullopt);
        EXPECT_EQ(clip->thumbnailPNG, std::nullopt);
        EXPECT_FALSE(clip->preview.isEmpty());
    }
}

} // namespace tulvo::testing
