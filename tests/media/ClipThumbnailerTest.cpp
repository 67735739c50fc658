#include "media/ClipThumbnailer.h"

#include "core/ContentHash.h"
#include "core/UTI.h"
#include "fakes/InMemoryClipStore.h"
#include "fakes/LogCapture.h"
#include "fakes/ManualExecutor.h"
#include "fakes/PNGBuilder.h"
#include "fakes/TestMedia.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace tulvo {
namespace clip_thumbnailer_test {

using Call = InMemoryClipStore::Call;
using Operation = InMemoryClipStore::Operation;
using test_media::encodedImage;

ClipItem storedClip(std::int64_t id, ClipKind kind, ClipSubkind subkind, QString contentHash)
{
    ClipItem item;
    item.id = id;
    item.kind = kind;
    item.subkind = subkind;
    item.contentHash = std::move(contentHash);
    return item;
}

Representation fileURL(const QString& path)
{
    return {UTI::fileURL, QUrl::fromLocalFile(path).toEncoded()};
}

// A stored clip and what the store holds for it.
struct Stored {
    ClipItem item;
    std::vector<Representation> representations;
};

Stored imageClip(std::int64_t id, const QByteArray& bytes, const QString& uti = UTI::png)
{
    return {storedClip(id, ClipKind::image, ClipSubkind::none, ContentHash::image(bytes)), {{uti, bytes}}};
}

Stored videoClip(std::int64_t id, const QString& path)
{
    return {storedClip(id, ClipKind::fileURL, ClipSubkind::videoFile, ContentHash::fileURLs({path})),
            {fileURL(path)}};
}

class ClipThumbnailerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(folder->isValid());
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            << "the ffmpeg command is needed to make test videos (scripts/bootstrap installs it)";
        ASSERT_TRUE(test_media::runFfmpeg({"-f", "lavfi", "-i", "color=c=green:size=640x360:rate=10", "-t",
                                           "1", "-pix_fmt", "yuv420p", path("clip.mp4")}));
        QFile garbage(path("garbage.mp4"));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, 'x'));
    }

    static void TearDownTestSuite() { folder.reset(); }

    static QString path(const char* name) { return folder->filePath(QString::fromLatin1(name)); }

    // The store as it is when the clip's job starts.
    void holds(const Stored& stored) { store->add(stored.item, stored.representations); }

    // What a job that reads the clip and gives up asks of the store.
    static std::vector<Call> reads(std::int64_t id)
    {
        return {{Operation::item, {id}}, {Operation::representations, {id}}};
    }

    static inline std::unique_ptr<QTemporaryDir> folder;
    ManualExecutor executor;
    std::shared_ptr<InMemoryClipStore> store = std::make_shared<InMemoryClipStore>();
    std::unique_ptr<ClipThumbnailer> thumbnailer =
        std::make_unique<ClipThumbnailer>(store, executor, 480); // last: goes first
};

TEST_F(ClipThumbnailerTest, MakesTheThumbnailOfAnImageOrACopiedVideoAndStoresIt)
{
    struct Case {
        const char* name;
        Stored stored;
        QSize thumbnail;
    };
    const Case cases[] = {
        {"PNG", imageClip(1, encodedImage(1920, 1080, "PNG")), {480, 270}},
        {"JPEG", imageClip(2, encodedImage(300, 600, "JPG"), UTI::jpeg), {240, 480}},
        {"small image", imageClip(3, encodedImage(100, 50, "PNG")), {100, 50}},
        {"video file", videoClip(4, path("clip.mp4")), {480, 270}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        holds(c.stored);
        store->clearCalls();

        thumbnailer->scheduleIfNeeded(c.stored.item);
        // Nothing is made until the job runs on its queue.
        EXPECT_TRUE(store->calls().empty());
        EXPECT_EQ(store->thumbnail(c.stored.item.id), std::nullopt);
        executor.runAll();

        std::vector<Call> expected = reads(c.stored.item.id);
        expected.push_back({Operation::setThumbnail, {c.stored.item.id}, c.stored.item.contentHash});
        EXPECT_EQ(store->calls(), expected);
        const std::optional<QByteArray> png = store->thumbnail(c.stored.item.id);
        ASSERT_TRUE(png.has_value());
        QImage thumbnail;
        ASSERT_TRUE(thumbnail.loadFromData(*png, "PNG"));
        EXPECT_EQ(thumbnail.size(), c.thumbnail);
    }
}

TEST_F(ClipThumbnailerTest, ClipsThatNeedNoThumbnailGetNoJob)
{
    ClipItem withThumbnail = imageClip(1, encodedImage(64, 64, "PNG")).item;
    withThumbnail.thumbPath = QStringLiteral("/thumbs/made-before.png");
    const ClipItem cases[] = {
        storedClip(2, ClipKind::text, ClipSubkind::none, ContentHash::text(u"words")),
        withThumbnail,
        storedClip(3, ClipKind::fileURL, ClipSubkind::imageFile, ContentHash::fileURLs({"/photo.jpg"})),
        storedClip(4, ClipKind::fileURL, ClipSubkind::none, ContentHash::fileURLs({"/notes"})),
    };
    for (const ClipItem& item : cases) {
        EXPECT_FALSE(ClipThumbnailer::needsThumbnail(item)) << item.id;
        thumbnailer->scheduleIfNeeded(item);
    }
    EXPECT_EQ(executor.pending(), 0u);
    EXPECT_TRUE(store->calls().empty());
}

TEST_F(ClipThumbnailerTest, HostileImagesAndUnplayableVideosGiveNoThumbnail)
{
    const QByteArray hostile = png_builder::hostilePNG();
    const Stored cases[] = {
        imageClip(1, hostile),
        imageClip(2, hostile.left(hostile.size() / 2)),
        imageClip(3, "not a picture at all"),
        imageClip(4, png_builder::pngClaimingHugeSize()),
        videoClip(5, path("garbage.mp4")),
        videoClip(6, path("gone.mp4")),
    };
    LogCapture log(QStringLiteral("tulvo.thumbnails"));
    std::vector<Call> expected;
    for (const Stored& stored : cases) {
        holds(stored);
        thumbnailer->scheduleIfNeeded(stored.item);
        for (const Call& call : reads(stored.item.id))
            expected.push_back(call);
    }
    executor.runAll();
    // Each job reads its clip once and stores nothing.
    EXPECT_EQ(store->calls(), expected);
    for (const Stored& stored : cases)
        EXPECT_EQ(store->thumbnail(stored.item.id), std::nullopt) << stored.item.id;
    const std::vector<QString> lines = log.lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines.front(), u"thumbnail not made: id=1 kind=image"_qs);
    EXPECT_EQ(lines.back(), u"thumbnail not made: id=6 kind=fileURL"_qs);
}

TEST_F(ClipThumbnailerTest, AClipChangedBeforeItsJobStartsIsLeftAlone)
{
    // Gone from the store by the time its job starts.
    const Stored deleted = imageClip(1, encodedImage(64, 64, "PNG"));

    // Asked for twice (copied again before the first job ran): the second job finds it made.
    const Stored twice = imageClip(2, encodedImage(64, 64, "JPG"), UTI::jpeg);
    holds(twice);

    const Stored replaced = imageClip(3, encodedImage(64, 64, "PNG"));
    Stored otherContent = replaced;
    otherContent.item.contentHash = ContentHash::image("other picture");
    holds(otherContent);

    for (const ClipItem& item : {deleted.item, twice.item, twice.item, replaced.item})
        thumbnailer->scheduleIfNeeded(item);
    executor.runAll();

    EXPECT_EQ(store->calls(), (std::vector<Call>{
                                  {Operation::item, {1}},
                                  {Operation::item, {2}},
                                  {Operation::representations, {2}},
                                  {Operation::setThumbnail, {2}, twice.item.contentHash},
                                  {Operation::item, {2}},
                                  {Operation::item, {3}},
                              }));
    EXPECT_TRUE(store->thumbnail(2).has_value());
    EXPECT_EQ(store->thumbnail(3), std::nullopt);
}

TEST_F(ClipThumbnailerTest, AStoreThatRefusesTheThumbnailIsLogged)
{
    const Stored image = imageClip(7, encodedImage(64, 64, "PNG"));
    holds(image);
    store->failNext(Operation::setThumbnail, 1, StoreFailure::file(28, u"thumbnail write failed"_qs));
    LogCapture log(QStringLiteral("tulvo.thumbnails"));
    thumbnailer->scheduleIfNeeded(image.item);
    executor.runAll();
    std::vector<Call> expected = reads(7);
    expected.push_back({Operation::setThumbnail, {7}, image.item.contentHash});
    EXPECT_EQ(store->calls(), expected);
    EXPECT_EQ(store->thumbnail(7), std::nullopt);
    EXPECT_EQ(
        log.lines(),
        (std::vector<QString>{u"thumbnail not stored: id=7 error=file error 28: thumbnail write failed"_qs}));
}

TEST_F(ClipThumbnailerTest, JobsNotStartedWhenTheThumbnailerGoesAreDropped)
{
    thumbnailer->scheduleIfNeeded(imageClip(1, encodedImage(64, 64, "PNG")).item);
    thumbnailer->scheduleIfNeeded(videoClip(2, path("clip.mp4")).item);
    thumbnailer.reset();
    // Whatever the executor still runs touches no store.
    executor.runAll();
    EXPECT_TRUE(store->calls().empty());
}

} // namespace clip_thumbnailer_test
} // namespace tulvo
