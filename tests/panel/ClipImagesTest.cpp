#include "panel/ClipImages.h"
#include "ContentFixture.h"
#include "core/UTI.h"
#include "system/SecurityScopedFileAccess.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace tulvo::clip_images_testing {

using content_testing::encodedImage;
using content_testing::fileURLs;
using content_testing::gifBytes;

Representation rep(const QString& uti, const char* data)
{
    return {uti, QByteArray(data)};
}

// The best image data and the file extension follow the fixed order of the image types.
TEST(ClipImagesTest, BestImageDataAndExtensionFollowTheTypeOrder)
{
    struct Case {
        const char* name;
        std::vector<Representation> reps;
        std::optional<QByteArray> data;
        QString extension;
    };
    const QString heic = QStringLiteral("public.heic-image");
    const Case cases[] = {
        {"jpeg then png", {rep(UTI::jpeg, "J"), rep(UTI::png, "P")}, QByteArray("P"), "png"},
        {"tiff then jpeg", {rep(UTI::tiff, "T"), rep(UTI::jpeg, "J")}, QByteArray("T"), "tiff"},
        {"gif then generic", {rep(UTI::image, "I"), rep(UTI::gif, "G")}, QByteArray("G"), "gif"},
        {"generic only", {rep(UTI::plainText, "x"), rep(UTI::image, "I")}, QByteArray("I"), "png"},
        {"first of one type", {rep(UTI::png, "P1"), rep(UTI::png, "P2")}, QByteArray("P1"), "png"},
        {"another image type", {rep(UTI::plainText, "x"), rep(heic, "H")}, QByteArray("H"), "png"},
        {"no image", {rep(UTI::plainText, "x")}, std::nullopt, "png"},
        {"nothing", {}, std::nullopt, "png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClipImages::bestImageData(c.reps), c.data);
        EXPECT_EQ(ClipImages::imageFileExtension(c.reps), c.extension);
    }
}

TEST(ClipImagesTest, SingleImageFileClips)
{
    struct Case {
        const char* name;
        std::vector<Representation> reps;
        bool single;
    };
    const Case cases[] = {
        {"one png", fileURLs({"/tmp/a.png"}), true},
        {"capital extension", fileURLs({"/tmp/A.JPG"}), true},
        {"two images", fileURLs({"/tmp/a.png", "/tmp/b.png"}), false},
        {"one text file", fileURLs({"/tmp/a.txt"}), false},
        {"no extension", fileURLs({"/tmp/png"}), false},
        {"no file", {rep(UTI::png, "P")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClipImages::isSingleImageFileClip(c.reps), c.single);
    }
}

TEST(ClipImagesTest, DownscaleFitsTheLongerSideAndKeepsSmallImages)
{
    struct Case {
        QSize size;
        double max;
        QSize expected;
    };
    const Case cases[] = {
        {{100, 50}, 120, {100, 50}},   {{480, 240}, 120, {120, 60}}, {{240, 480}, 120, {60, 120}},
        {{120, 120}, 120, {120, 120}}, {{1000, 3}, 100, {100, 1}},   {{1280, 720}, 640, {640, 360}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()));
        QImage image(c.size, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        const QImage scaled = ClipImages::downscale(image, c.max);
        EXPECT_EQ(scaled.size(), c.expected);
        if (c.size == c.expected) {
            EXPECT_EQ(scaled.cacheKey(), image.cacheKey()) << "the same image";
        }
    }
}

TEST(ClipImagesTest, CostIsFourBytesAPixelAndAtLeastOne)
{
    EXPECT_EQ(ClipImages::imageCost(QImage(1000, 500, QImage::Format_ARGB32)), 2'000'000);
    EXPECT_EQ(ClipImages::imageCost(QImage(120, 60, QImage::Format_RGB32)), 28'800);
    EXPECT_EQ(ClipImages::imageCost(QImage()), 1);
}

// Every key of the image caches, spelled out.
TEST(ClipImagesTest, CacheKeys)
{
    struct Case {
        QString key;
        QString expected;
    };
    const Case cases[] = {
        {ClipImages::imageCacheKey(42, 120.0), "42-thumb-120"},
        {ClipImages::imageCacheKey(7, 120.9), "7-thumb-120"},
        {ClipImages::imageCacheKey(7, std::nullopt), "7-full"},
        {ClipImages::fileThumbnailCacheKey(42, 120), "42-file-thumb-120"},
        {ClipImages::thumbnailPathCacheKey("/data/thumbs/a b.png"), "thumbpath-/data/thumbs/a b.png-120"},
        {ClipImages::cardImageCacheKey(42), "card-image-42"},
        {ClipImages::displayImageCacheKey(42, 1024), "42-display-1024"},
        {ClipImages::fullDecodedCacheKey(42), "42-full-decoded"},
        {ClipImages::animatedVerdictCacheKey(42), "42-animated"},
        {ClipImages::singleImageFileVerdictCacheKey(-3), "-3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, c.expected);
}

TEST(ClipImagesTest, PngDataKeepsPngBytesAndEncodesOthers)
{
    const QByteArray png = encodedImage(4, 3, "png");
    const QByteArray bmp = encodedImage(4, 3, "bmp");
    EXPECT_EQ(ClipImages::pngData({{UTI::tiff, bmp}, {UTI::png, png}}), png);

    const std::optional<QByteArray> encoded =
        ClipImages::pngData({{UTI::plainText, "text"}, {UTI::tiff, bmp}});
    ASSERT_TRUE(encoded);
    EXPECT_TRUE(encoded->startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(*encoded).size(), QSize(4, 3));

    EXPECT_FALSE(ClipImages::pngData({{UTI::plainText, "text"}}));
}

TEST(ClipImagesTest, AnimationNeedsTwoFramesWithinTheBound)
{
    const QByteArray two = gifBytes(2);
    EXPECT_TRUE(ClipImages::isAnimated(two));
    EXPECT_FALSE(ClipImages::isAnimated(gifBytes(1)));
    EXPECT_FALSE(ClipImages::isAnimated(encodedImage(2, 2)));
    EXPECT_FALSE(ClipImages::isAnimated(QByteArray()));
    EXPECT_FALSE(ClipImages::isAnimated(two, two.size() - 1)) << "above the bound";
    EXPECT_TRUE(ClipImages::isAnimated(two, two.size()));
}

// The animation candidate of a file clip is read only from a regular file whose size is within the
// bound; a FIFO never blocks the read and an oversized file is refused before it is read.
TEST(ClipImagesTest, AnimationCandidateReadsOnlyBoundedRegularFiles)
{
    QTemporaryDir dir;
    const SecurityScopedFileAccess access;
    const QByteArray gif = gifBytes(2);

    const QString small = dir.filePath("small.gif");
    QFile file(small);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gif);
    file.close();
    EXPECT_EQ(ClipImages::animationCandidate(access, fileURLs({small})), gif);
    EXPECT_FALSE(ClipImages::animationCandidate(access, fileURLs({small}), gif.size() - 1));

    // A sparse file far above the bound: refused by its size, without reading (or allocating) it.
    const QString huge = dir.filePath("huge.GIF");
    ASSERT_TRUE(QFile(huge).open(QIODevice::WriteOnly));
    ASSERT_EQ(::truncate(huge.toLocal8Bit().constData(), 90'000'000), 0);
    EXPECT_FALSE(ClipImages::animationCandidate(access, fileURLs({huge})));

    const QString fifo = dir.filePath("pipe.gif");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_FALSE(ClipImages::animationCandidate(access, fileURLs({fifo})));

    EXPECT_FALSE(ClipImages::animationCandidate(access, fileURLs({dir.path()}))) << "a folder";
    EXPECT_FALSE(ClipImages::animationCandidate(access, fileURLs({small, small + "2"}))) << "two files";

    // Data of the clip itself: the first gif, else the first png.
    EXPECT_EQ(ClipImages::animationCandidate(access, {{UTI::png, "P"}, {UTI::gif, "G"}}), QByteArray("G"));
    EXPECT_EQ(ClipImages::animationCandidate(access, {{UTI::jpeg, "J"}, {UTI::png, "P"}}), QByteArray("P"));
    EXPECT_FALSE(ClipImages::animationCandidate(access, {{UTI::jpeg, "J"}}));
}

TEST(ClipImagesTest, DecodedImagesAreBoundedByTheRequestedSize)
{
    const SecurityScopedFileAccess access;
    const std::vector<Representation> reps{{UTI::png, encodedImage(400, 200)}};
    const std::optional<QImage> display = ClipImages::decodedImage(access, reps, 100);
    ASSERT_TRUE(display);
    EXPECT_EQ(display->size(), QSize(100, 50));
    const std::optional<QImage> full = ClipImages::fullDecodedImage(access, reps);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), QSize(400, 200));
    EXPECT_FALSE(ClipImages::decodedImage(access, {{UTI::png, "not an image"}}, 100));
    EXPECT_FALSE(ClipImages::decodedImage(access, {{UTI::plainText, "x"}}, 100));
}

} // namespace tulvo::clip_images_testing
