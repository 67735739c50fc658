#include "media/ClipThumbnailer.h"

#include "core/ContentHash.h"
#include "core/UTI.h"
#include "fakes/LogCapture.h"
#include "fakes/ManualExecutor.h"
#include "fakes/MockClipStore.h"
#include "fakes/PNGBuilder.h"
#include "fakes/TestMedia.h"

#include <gmock/gmock.h>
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

using ::testing::_;
using ::testing::Eq;
using ::testing::Return;
using ::testing::SaveArg;
using ::testing::StrictMock;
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
    void holds(const Stored& stored)
    {
        ON_CALL(*store, item(stored.item.id)).WillByDefault(Return(std::optional<ClipItem>(stored.item)));
        ON_CALL(*store, representations(stored.item.id)).WillByDefault(Return(stored.representations));
    }

    static inline std::unique_ptr<QTemporaryDir> folder;
    ManualExecutor executor;
    std::shared_ptr<StrictMock<MockClipStore>> store = std::make_shared<StrictMock<MockClipStore>>();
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
        QByteArray png;
        EXPECT_CALL(*store, item(c.stored.item.id));
        EXPECT_CALL(*store, representations(c.stored.item.id));
        EXPECT_CALL(*store, setThumbnail(c.stored.item.id, Eq(c.stored.item.contentHash), _))
            .WillOnce([&](ClipStore::ClipID, const QString&, const QByteArray& made) -> StoreResult<void> {
                png = made;
                return {};
            });

        thumbnailer->scheduleIfNeeded(c.stored.item);
        // Nothing is made until the job runs on its queue.
        EXPECT_TRUE(png.isEmpty());
        executor.runAll();

        QImage thumbnail;
        ASSERT_TRUE(thumbnail.loadFromData(png, "PNG"));
        EXPECT_EQ(thumbnail.size(), c.thumbnail);
        ::testing::Mock::VerifyAndClearExpectations(store.get());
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
    // The strict store sees no call either.
    EXPECT_EQ(executor.pending(), 0u);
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
    for (const Stored& stored : cases) {
        holds(stored);
        EXPECT_CALL(*store, item(stored.item.id));
        EXPECT_CALL(*store, representations(stored.item.id));
        thumbnailer->scheduleIfNeeded(stored.item);
    }
    // setThumbnail is never called: the strict store would fail the test.
    executor.runAll();
    const std::vector<QString> lines = log.lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines.front(), u"thumbnail not made: id=1 kind=image"_qs);
    EXPECT_EQ(lines.back(), u"thumbnail not made: id=6 kind=fileURL"_qs);
}

TEST_F(ClipThumbnailerTest, AClipChangedBeforeItsJobStartsIsLeftAlone)
{
    const Stored deleted = imageClip(1, encodedImage(64, 64, "PNG"));
    EXPECT_CALL(*store, item(1)).WillOnce(Return(std::optional<ClipItem>()));

    // Asked for twice (copied again before the first job ran): the second job finds it made.
    const Stored twice = imageClip(2, encodedImage(64, 64, "JPG"), UTI::jpeg);
    ClipItem made = twice.item;
    made.thumbPath = QStringLiteral("/thumbs/made.png");
    EXPECT_CALL(*store, item(2))
        .WillOnce(Return(std::optional<ClipItem>(twice.item)))
        .WillOnce(Return(std::optional<ClipItem>(made)));
    EXPECT_CALL(*store, representations(2)).WillOnce(Return(twice.representations));
    EXPECT_CALL(*store, setThumbnail(2, Eq(twice.item.contentHash), _)).WillOnce(Return(StoreResult<void>()));

    const Stored replaced = imageClip(3, encodedImage(64, 64, "PNG"));
    ClipItem otherContent = replaced.item;
    otherContent.contentHash = ContentHash::image("other picture");
    EXPECT_CALL(*store, item(3)).WillOnce(Return(std::optional<ClipItem>(otherContent)));

    for (const ClipItem& item : {deleted.item, twice.item, twice.item, replaced.item})
        thumbnailer->scheduleIfNeeded(item);
    executor.runAll();
}

TEST_F(ClipThumbnailerTest, AStoreThatRefusesTheThumbnailIsLogged)
{
    const Stored image = imageClip(7, encodedImage(64, 64, "PNG"));
    holds(image);
    EXPECT_CALL(*store, item(7));
    EXPECT_CALL(*store, representations(7));
    EXPECT_CALL(*store, setThumbnail(7, _, _))
        .WillOnce(Return(std::unexpected(StoreFailure::file(28, u"thumbnail write failed"_qs))));
    LogCapture log(QStringLiteral("tulvo.thumbnails"));
    thumbnailer->scheduleIfNeeded(image.item);
    executor.runAll();
    EXPECT_EQ(
        log.lines(),
        (std::vector<QString>{u"thumbnail not stored: id=7 error=file error 28: thumbnail write failed"_qs}));
}

TEST_F(ClipThumbnailerTest, JobsNotStartedWhenTheThumbnailerGoesAreDropped)
{
    thumbnailer->scheduleIfNeeded(imageClip(1, encodedImage(64, 64, "PNG")).item);
    thumbnailer->scheduleIfNeeded(videoClip(2, path("clip.mp4")).item);
    thumbnailer.reset();
    // Whatever the executor still runs touches no store: the strict store would fail the test.
    executor.runAll();
}

} // namespace clip_thumbnailer_test
} // namespace tulvo
