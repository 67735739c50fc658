#include "previews/FileContentThumbnail.h"
#include "previews/LoadedFileInfo.h"

#include "FilePreviewFixture.h"
#include "files/FileMetadata.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tulvo {
namespace file_thumbnails_test {

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes = "data")
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

TEST(FileInfoLoading, PlayTimeJoinsTheDescription)
{
    const QString sep = QString::fromUtf16(FileMetadata::separator);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::optional<QString> meta;
        std::optional<double> seconds;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {u"3 MB"_qs, 63.0, u"3 MB"_qs + sep + u"1:03"_qs},
        // Halves round away from zero; a fraction of a second is 0:00.
        {u"3 MB"_qs, 59.5, u"3 MB"_qs + sep + u"1:00"_qs},
        {u"3 MB"_qs, 0.2, u"3 MB"_qs + sep + u"0:00"_qs},
        {u"3 MB"_qs, 3725.0, u"3 MB"_qs + sep + u"62:05"_qs},
        // Without a description the play time stands alone.
        {std::nullopt, 63.0, u"1:03"_qs},
        // A duration that is not a real play time changes nothing.
        {u"3 MB"_qs, 0.0, u"3 MB"_qs},
        {u"3 MB"_qs, -4.0, u"3 MB"_qs},
        {u"3 MB"_qs, nan, u"3 MB"_qs},
        {u"3 MB"_qs, inf, u"3 MB"_qs},
        {u"3 MB"_qs, std::nullopt, u"3 MB"_qs},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meta.value_or(u"-"_qs).toStdString() + " " + std::to_string(c.seconds.value_or(-99)));
        EXPECT_EQ(FileInfoLoading::withPlayTime(c.meta, c.seconds), c.expected);
    }
}

TEST(FileInfoLoading, VideoFilesAreKnownByExtensionInAnyCase)
{
    EXPECT_TRUE(FileInfoLoading::isVideoPath(u"/tmp/clip.MOV"_qs));
    EXPECT_TRUE(FileInfoLoading::isVideoPath(u"/tmp/clip.mp4"_qs));
    EXPECT_FALSE(FileInfoLoading::isVideoPath(u"/tmp/clip.pdf"_qs));
    EXPECT_FALSE(FileInfoLoading::isVideoPath(u"/tmp/mov"_qs));
}

class LoadedFileInfoTest : public testing::FilePreviewFixture {};

TEST_F(LoadedFileInfoTest, DescribesFilesFoldersAndMissingPaths)
{
    QTemporaryDir dir;
    const QString file = write(dir, u"notes.txt"_qs, QByteArray(1234, 'x'));
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"Folder A"_qs));

    const LoadedFileInfo fileInfo = FileInfoLoading::load(file, *access, *texts, 44);
    EXPECT_FALSE(fileInfo.icon.isNull());
    EXPECT_EQ(fileInfo.meta, FileMetadata::describe(*access, file, *texts));
    ASSERT_TRUE(fileInfo.meta);
    EXPECT_TRUE(fileInfo.meta->contains(u"TXT"_qs));

    const LoadedFileInfo folderInfo =
        FileInfoLoading::load(dir.filePath(u"Folder A"_qs), *access, *texts, 44);
    ASSERT_TRUE(folderInfo.meta);
    EXPECT_TRUE(folderInfo.meta->startsWith(u"Folder"_qs));

    // Nothing exists there: still an icon, but no description.
    const LoadedFileInfo missing = FileInfoLoading::load(dir.filePath(u"gone.pdf"_qs), *access, *texts, 44);
    EXPECT_FALSE(missing.icon.isNull());
    EXPECT_EQ(missing.meta, std::nullopt);
}

TEST_F(LoadedFileInfoTest, VideosGetTheirPlayTimeOnlyWhenItLoads)
{
    QTemporaryDir dir;
    const QString video = write(dir, u"clip.MOV"_qs);
    const QString document = write(dir, u"clip.pdf"_qs);
    std::vector<QString> asked;
    const auto minuteAndThree = [&](const QString& path) -> std::optional<double> {
        asked.push_back(path);
        return 63.0;
    };
    const QString described = *FileMetadata::describe(*access, video, *texts);
    EXPECT_EQ(FileInfoLoading::load(video, *access, *texts, 44, minuteAndThree).meta,
              described + QString::fromUtf16(FileMetadata::separator) + u"1:03"_qs);
    EXPECT_EQ(asked, std::vector<QString>{video});

    // Not a video: the duration is never asked for.
    EXPECT_EQ(FileInfoLoading::load(document, *access, *texts, 44, minuteAndThree).meta,
              FileMetadata::describe(*access, document, *texts));
    EXPECT_EQ(asked.size(), 1u);

    const auto unreadable = [](const QString&) -> std::optional<double> { return std::nullopt; };
    EXPECT_EQ(FileInfoLoading::load(video, *access, *texts, 44, unreadable).meta, described);
    // The real reader on a file that is no video: no play time, the description unchanged.
    EXPECT_EQ(FileInfoLoading::load(video, *access, *texts, 44).meta, described);
}

TEST(FileThumbnails, ContentFrameFitsWithoutEnlarging)
{
    struct Case {
        QSizeF image;
        QRectF area;
        QRectF expected;
    };
    const Case cases[] = {
        // A small thumbnail keeps its own size, centred.
        {{40, 30}, {0, 0, 400, 300}, {180, 135, 40, 30}},
        // A large one is scaled down to fit, keeping its aspect ratio.
        {{800, 400}, {0, 0, 400, 300}, {0, 50, 400, 200}},
        {{300, 600}, {10, 10, 400, 300}, {135, 10, 150, 300}},
        {{0, 30}, {0, 0, 400, 300}, {}},
        {{40, 30}, {0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.image.width()) + "x" + std::to_string(c.image.height()));
        EXPECT_EQ(FileThumbnails::contentFrame(c.image, c.area), c.expected);
    }
    EXPECT_DOUBLE_EQ(FileThumbnails::shadowOpacity(PanelTheme(true)), 0.35);
    EXPECT_DOUBLE_EQ(FileThumbnails::shadowOpacity(PanelTheme(false)), 0.14);
}

class FileContentThumbnailTest : public testing::FilePreviewFixture {};

TEST_F(FileContentThumbnailTest, ShowsTheContentPictureOffTheGuiThread)
{
    QTemporaryDir dir;
    const QString path = write(dir, u"photo.png"_qs);
    FileContentThumbnail view(services);
    view.resize(600, 400);
    view.setPath(path);
    // Nothing is made on the GUI thread: the work waits on the executor.
    EXPECT_EQ(generated, 0);
    EXPECT_FALSE(view.loaded());
    settle();
    EXPECT_EQ(generated, 1);
    ASSERT_TRUE(view.loaded());
    EXPECT_FALSE(view.loaded()->isFileIcon);
    // A content picture has no description under it.
    EXPECT_EQ(view.meta(), std::nullopt);
    // 400 x 300 pixels at the screen's scale, never enlarged.
    const double scale = FileThumbnails::screenScale();
    EXPECT_EQ(view.imageFrame().size(), QSizeF(400 / scale, 300 / scale));
}

TEST_F(FileContentThumbnailTest, AnIconResultShowsTheDescription)
{
    QTemporaryDir dir;
    const QString path = write(dir, u"archive.zip"_qs);
    generate = [](const QString& p, double, double) {
        return QuickLookThumbnail::Result{QuickLookThumbnail::fileIcon(p, 64), true};
    };
    FileContentThumbnail view(services);
    view.resize(600, 400);
    view.setPath(path);
    settle();
    ASSERT_TRUE(view.loaded());
    EXPECT_TRUE(view.loaded()->isFileIcon);
    EXPECT_EQ(view.meta(), FileMetadata::describe(*access, path, *texts));
    EXPECT_LE(view.imageFrame().width(), FileThumbnails::iconMaxPoints);
}

TEST_F(FileContentThumbnailTest, AMissingFileShowsNothing)
{
    QTemporaryDir dir;
    FileContentThumbnail view(services);
    view.setPath(dir.filePath(u"gone.png"_qs));
    settle();
    EXPECT_FALSE(view.loaded());
    EXPECT_EQ(generated, 0);
    EXPECT_TRUE(view.imageFrame().isEmpty());
}

TEST_F(FileContentThumbnailTest, ALateAnswerForAnEarlierPathIsDropped)
{
    QTemporaryDir dir;
    const QString first = write(dir, u"first.png"_qs);
    const QString second = write(dir, u"second.png"_qs);
    generate = [&](const QString& p, double, double) {
        QImage image(p == first ? 100 : 50, 50, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        return QuickLookThumbnail::Result{image, false};
    };
    FileContentThumbnail view(services);
    view.setPath(first);
    view.setPath(second);
    // The second path's work finishes first, the first path's afterwards.
    ASSERT_TRUE(executor->runNewest());
    mainQueue->runPending();
    ASSERT_TRUE(view.loaded());
    EXPECT_EQ(view.loaded()->image.width(), 50);
    ASSERT_TRUE(executor->runNext());
    mainQueue->runPending();
    ASSERT_TRUE(view.loaded());
    EXPECT_EQ(view.loaded()->image.width(), 50);
    EXPECT_EQ(view.path(), second);
}

TEST_F(FileContentThumbnailTest, TheCardLoaderAnswersOnTheMainQueue)
{
    QTemporaryDir dir;
    const QString path = write(dir, u"photo.png"_qs);
    std::vector<std::pair<std::optional<QImage>, bool>> answers;
    const auto done = [&](std::optional<QImage> image, bool isFileIcon) {
        answers.emplace_back(image, isFileIcon);
    };
    FileThumbnails::load(thumbnails, *executor, mainQueue, path, 240, done);
    FileThumbnails::load(thumbnails, *executor, mainQueue, dir.filePath(u"gone.png"_qs), 240, done);
    executor->runAll();
    EXPECT_TRUE(answers.empty());
    mainQueue->runPending();
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_TRUE(answers[0].first);
    EXPECT_EQ(answers[0].first->size(), QSize(400, 300));
    EXPECT_FALSE(answers[0].second);
    EXPECT_FALSE(answers[1].first);
    // A repeated request for the unchanged file comes from the cache.
    FileThumbnails::load(thumbnails, *executor, mainQueue, path, 240, done);
    settle();
    EXPECT_EQ(generated, 1);
    EXPECT_EQ(answers.size(), 3u);
}

} // namespace file_thumbnails_test
} // namespace tulvo
