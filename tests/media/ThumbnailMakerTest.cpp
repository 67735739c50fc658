#include "media/ThumbnailMaker.h"
#include "media/VideoThumbnailMaker.h"

#include "fakes/LargeAllocationWatch.h"
#include "fakes/PNGBuilder.h"
#include "fakes/TestMedia.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>

#include <sys/stat.h>

namespace tulvo {
namespace thumbnail_maker_test {

using namespace png_builder;

// A picture whose left half is red and right half blue, so orientation can be read off its corners.
QImage halves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    return test_media::encodedImage(image, format);
}

// A JPEG carrying an Exif orientation tag: a minimal APP1 segment right after the start marker.
QByteArray jpegWithOrientation(const QImage& image, quint16 orientation)
{
    QByteArray jpeg = encoded(image, "JPG");
    QByteArray tiff("MM\x00\x2A\x00\x00\x00\x08", 8);   // big-endian header, first directory at 8
    tiff.append("\x00\x01", 2);                         // one entry
    tiff.append("\x01\x12\x00\x03\x00\x00\x00\x01", 8); // Orientation, SHORT, count 1
    tiff.append(static_cast<char>(orientation >> 8)).append(static_cast<char>(orientation & 0xff));
    tiff.append("\x00\x00", 2);
    tiff.append("\x00\x00\x00\x00", 4); // no next directory
    QByteArray segment("\xFF\xE1", 2);
    const quint16 length = static_cast<quint16>(2 + 6 + tiff.size());
    segment.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xff));
    segment.append("Exif\x00\x00", 6).append(tiff);
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8"));
    return jpeg.insert(2, segment);
}

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 70 && qBlue(pixel) < 70;
}

bool isBlue(QRgb pixel)
{
    return qBlue(pixel) > 200 && qRed(pixel) < 70 && qGreen(pixel) < 70;
}

// The colours at the four corners (a few pixels in), as 'r', 'b' or '?': top-left, top-right,
// bottom-left, bottom-right.
std::string corners(const QImage& image)
{
    const int inset = std::max(1, std::min(image.width(), image.height()) / 10);
    const QPoint points[] = {{inset, inset},
                             {image.width() - 1 - inset, inset},
                             {inset, image.height() - 1 - inset},
                             {image.width() - 1 - inset, image.height() - 1 - inset}};
    std::string result;
    for (const QPoint& point : points) {
        const QRgb pixel = image.pixel(point);
        result += isRed(pixel) ? 'r' : isBlue(pixel) ? 'b' : '?';
    }
    return result;
}

// Decodes a thumbnail, checking that it is a PNG.
QImage decodedPNG(const std::optional<QByteArray>& png)
{
    if (!png) {
        ADD_FAILURE() << "no thumbnail";
        return {};
    }
    EXPECT_TRUE(png->startsWith("\x89PNG\r\n\x1a\n"));
    return QImage::fromData(*png, "PNG");
}

TEST(ThumbnailMakerTest, FitsTheLongerSideWithoutEnlarging)
{
    struct Case {
        QSize source;
        const char* format;
        int maxPixel;
        QSize expected;
    };
    const Case cases[] = {
        {{4000, 3000}, "JPG", 480, {480, 360}}, // decoded downscaled
        {{3000, 4000}, "PNG", 480, {360, 480}},
        {{1000, 333}, "PNG", 480, {480, 160}}, // 159.84 rounds up
        {{5000, 3}, "PNG", 480, {480, 1}},     // never below one pixel
        {{480, 480}, "PNG", 480, {480, 480}},
        {{100, 50}, "PNG", 480, {100, 50}}, // small images stay as they are
        {{100, 50}, "JPG", 480, {100, 50}},
        {{640, 480}, "BMP", 64, {64, 48}},
        {{640, 480}, "WEBP", 64, {64, 48}},
        {{640, 480}, "TIFF", 64, {64, 48}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testing::Message() << testCase.format << ' ' << testCase.source.width() << 'x'
                                        << testCase.source.height() << " -> " << testCase.maxPixel);
        const QByteArray source =
            encoded(halves(testCase.source.width(), testCase.source.height()), testCase.format);
        const QImage thumbnail = decodedPNG(ThumbnailMaker(testCase.maxPixel).makePNG(source));
        EXPECT_EQ(thumbnail.size(), testCase.expected);
        if (testCase.expected.height() > 1) {
            EXPECT_EQ(corners(thumbnail), "rbrb") << "left half red, right half blue";
        }
    }
}

// The thumbnail of a large screenshot, from its pixels or from its PNG, holds no copy of its size
// beside the picture (a region of an 8K display is 50 MB): it is reduced by blocks first.
TEST(ThumbnailMakerTest, ALargePictureIsScaledDownWithoutAnotherCopyOfItsSize)
{
    if (!test_memory::LargeAllocationWatch::available()) GTEST_SKIP() << "needs the sanitizer's allocator";
    QImage picture(5000, 2500, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 40, 40, 255));
    for (int y = 1250; y < 2500; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(picture.scanLine(y)), 5000, qRgba(30, 60, 220, 128));
    const QByteArray png = encoded(picture, "PNG");
    const long long bytes = picture.sizeInBytes();
    const ThumbnailMaker maker(480);
    struct Case {
        const char* from;
        std::function<std::optional<QByteArray>()> make;
        long long bound;
    };
    const Case cases[] = {
        {"pixels", [&] { return maker.makePNG(picture); }, bytes / 5},
        // The PNG is decoded whole once (PNG cannot be read smaller).
        {"PNG", [&] { return maker.makePNG(std::optional<QByteArray>(png)); }, bytes + bytes / 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        std::optional<QByteArray> made;
        long long peak = 0;
        {
            const test_memory::LargeAllocationWatch watch;
            made = c.make();
            peak = watch.peak();
        }
        EXPECT_LT(peak, c.bound) << "held " << peak / 1e6 << " MB for a picture of " << bytes / 1e6 << " MB";
        const QImage thumbnail = decodedPNG(made).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(thumbnail.size(), QSize(480, 240));
        EXPECT_EQ(thumbnail.pixel(240, 40), qRgba(200, 40, 40, 255));
        // Half transparent: within what premultiplying rounds off.
        const QRgb lower = thumbnail.pixel(240, 200);
        EXPECT_EQ(qAlpha(lower), 128);
        EXPECT_NEAR(qRed(lower), 30, 2);
        EXPECT_NEAR(qGreen(lower), 60, 2);
        EXPECT_NEAR(qBlue(lower), 220, 2);
    }
}

TEST(ThumbnailMakerTest, AppliesTheExifOrientation)
{
    struct Case {
        QSize stored;
        quint16 orientation;
        int maxPixel;
        QSize expected;
        std::string corners;
    };
    const Case cases[] = {
        // 6: the stored picture is turned a quarter clockwise for display, its left half going on top.
        {{400, 200}, 6, 480, {200, 400}, "rrbb"},
        {{1600, 800}, 6, 480, {240, 480}, "rrbb"},
        // 8: a quarter counter-clockwise, the left half going to the bottom.
        {{1600, 800}, 8, 480, {240, 480}, "bbrr"},
        {{1600, 800}, 3, 480, {480, 240}, "brbr"},
        {{1600, 800}, 1, 480, {480, 240}, "rbrb"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << testCase.orientation << ' '
                                        << testCase.stored.width() << 'x' << testCase.stored.height());
        const QByteArray jpeg = jpegWithOrientation(halves(testCase.stored.width(), testCase.stored.height()),
                                                    testCase.orientation);
        const QImage thumbnail = decodedPNG(ThumbnailMaker(testCase.maxPixel).makePNG(jpeg));
        EXPECT_EQ(thumbnail.size(), testCase.expected);
        EXPECT_EQ(corners(thumbnail), testCase.corners);
    }
}

TEST(ThumbnailMakerTest, GivesNothingForWhatIsNotAnImage)
{
    const QByteArray png = encoded(halves(200, 100), "PNG");
    struct Case {
        const char* name;
        std::optional<QByteArray> data;
        int maxPixel;
    };
    const Case cases[] = {
        {"no data", std::nullopt, 480},
        {"empty", QByteArray(), 480},
        {"text", QByteArray("just some text, not a picture"), 480},
        {"signature only", QByteArray("\x89PNG\r\n\x1a\n", 8), 480},
        {"cut after the header", png.left(40), 480},
        {"header announcing far more than follows", pngClaimingHugeSize(), 480},
        {"no room", png, 0},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_FALSE(ThumbnailMaker(testCase.maxPixel).makePNG(testCase.data).has_value());
    }
}

TEST(ThumbnailMakerTest, ScalesImagesTooLargeToDecodeWhole)
{
    // 6000 x 6000 RGBA is 144 MB decoded, more than Qt's image reader allocates at once: the picture
    // has to be scaled while it is decoded.
    ASSERT_GT(6000LL * 6000 * 4, QImageReader::allocationLimit() * 1024LL * 1024);
    const QByteArray png = blankPNG(6000, 6000);
    EXPECT_LT(png.size(), 1024 * 1024);
    const QImage thumbnail = decodedPNG(ThumbnailMaker(480).makePNG(png));
    EXPECT_EQ(thumbnail.size(), QSize(480, 480));
    EXPECT_EQ(thumbnail.pixel(240, 240), 0u) << "transparent black";
}

TEST(ThumbnailMakerTest, RefusesImagesOverThePixelBudgetFromTheirHeader)
{
    const QByteArray hostile = hostilePNG();
    EXPECT_LT(hostile.size(), 4 * 1024 * 1024);
    struct Case {
        const char* name;
        QByteArray data;
        std::int64_t maxSourcePixels;
        bool made;
    };
    const Case cases[] = {
        {"PNG at the budget", blankPNG(2000, 2000), 4'000'000, true},
        {"PNG one row over", blankPNG(2000, 2001), 4'000'000, false},
        {"JPEG at the budget", encoded(halves(2000, 2000), "JPG"), 4'000'000, true},
        {"JPEG one column over", encoded(halves(2001, 2000), "JPG"), 4'000'000, false},
        {"a picture's worth of pixels within the default budget", blankPNG(6000, 6000),
         ThumbnailMaker::defaultMaxSourcePixels, true},
        {"header claiming 30000 x 30000", hostile, ThumbnailMaker::defaultMaxSourcePixels, false},
        {"its first half", hostile.left(hostile.size() / 2), ThumbnailMaker::defaultMaxSourcePixels, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(ThumbnailMaker(480, testCase.maxSourcePixels).makePNG(testCase.data).has_value(),
                  testCase.made);
    }
}

TEST(ThumbnailMakerTest, ACutPictureWithinTheBudgetGivesNothing)
{
    // 4000 x 4000, every row present, then cut at several places: the decoder runs out of data.
    const QByteArray whole = blankPNG(4000, 4000);
    ASSERT_TRUE(ThumbnailMaker(480).makePNG(whole).has_value());
    for (const qsizetype kept : {whole.size() / 2, whole.size() - 16, qsizetype{64}}) {
        SCOPED_TRACE(kept);
        EXPECT_FALSE(ThumbnailMaker(480).makePNG(whole.left(kept)).has_value());
    }
}

// Videos are made with the ffmpeg command once for the whole suite.
class VideoThumbnailMakerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(folder->isValid());
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            << "the ffmpeg command is needed to make test videos (scripts/bootstrap installs it)";
        // 320 x 240, left half red, right half blue.
        ASSERT_TRUE(
            ffmpeg({"-f", "lavfi", "-i",
                    "color=c=red:size=320x240:rate=10,drawbox=x=160:y=0:w=160:h=240:color=blue:t=fill", "-t",
                    "1", "-c:v", "libx264", "-pix_fmt", "yuv420p", path("halves.mp4")}));
        // The same picture stored at half the width with pixels twice as wide as they are tall.
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i",
                            "color=c=red:size=160x240:rate=10,drawbox=x=80:y=0:w=80:h=240:color=blue:t=fill,"
                            "setsar=2",
                            "-t", "1", "-c:v", "libx264", "-pix_fmt", "yuv420p", path("wide-pixels.mp4")}));
        for (const char* rotation : {"90", "180", "270"}) {
            const QString name = QStringLiteral("rotated-%1.mp4").arg(QLatin1String(rotation));
            // Copying the stream is what turns the rotate tag into a display matrix.
            ASSERT_TRUE(ffmpeg({"-i", path("halves.mp4"), "-c", "copy", "-metadata:s:v:0",
                                QStringLiteral("rotate=%1").arg(QLatin1String(rotation)), path(name)}));
            // How ffmpeg itself shows the rotated video: the reference for "upright".
            ASSERT_TRUE(ffmpeg({"-i", path(name), "-frames:v", "1", path(name + QStringLiteral(".png"))}));
        }
        ASSERT_TRUE(
            ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "aac", path("audio.m4a")}));
        const QByteArray cover = encoded(halves(64, 64), "PNG");
        QFile coverFile(path("cover.png"));
        ASSERT_TRUE(coverFile.open(QIODevice::WriteOnly));
        coverFile.write(cover);
        coverFile.close();
        ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-i", path("cover.png"),
                            "-map", "0", "-map", "1", "-c:a", "libmp3lame", "-c:v", "png", "-disposition:v",
                            "attached_pic", path("song-with-cover.mp3")}));
    }

    static void TearDownTestSuite() { folder.reset(); }

    static QString path(const QString& name) { return folder->filePath(name); }
    static QString path(const char* name) { return path(QString::fromLatin1(name)); }

    static bool ffmpeg(std::initializer_list<QString> arguments) { return test_media::runFfmpeg(arguments); }

    static std::unique_ptr<QTemporaryDir> folder;
};

std::unique_ptr<QTemporaryDir> VideoThumbnailMakerTest::folder;

TEST_F(VideoThumbnailMakerTest, FitsTheFirstFrameIntoTheSquareWithoutEnlarging)
{
    struct Case {
        const char* file;
        int maxPixel;
        QSize expected;
    };
    const Case cases[] = {
        {"halves.mp4", 480, {320, 240}},
        {"halves.mp4", 320, {320, 240}},
        {"halves.mp4", 160, {160, 120}},
        // Shown as wide as its pixels are: 320 x 240.
        {"wide-pixels.mp4", 480, {320, 240}},
        {"wide-pixels.mp4", 160, {160, 120}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testing::Message() << testCase.file << " -> " << testCase.maxPixel);
        const QImage thumbnail =
            decodedPNG(VideoThumbnailMaker::firstFramePNG(path(testCase.file), testCase.maxPixel));
        EXPECT_EQ(thumbnail.size(), testCase.expected);
        EXPECT_EQ(corners(thumbnail), "rbrb");
    }
}

TEST_F(VideoThumbnailMakerTest, TurnsRotatedRecordingsUpright)
{
    for (const char* rotation : {"90", "180", "270"}) {
        SCOPED_TRACE(rotation);
        const QString name = QStringLiteral("rotated-%1.mp4").arg(QLatin1String(rotation));
        const QImage reference(path(name + QStringLiteral(".png")));
        ASSERT_FALSE(reference.isNull());
        ASSERT_NE(corners(reference), "rbrb") << "ffmpeg wrote no rotation into the file";

        const QImage thumbnail = decodedPNG(VideoThumbnailMaker::firstFramePNG(path(name), 480));
        EXPECT_EQ(thumbnail.size(), reference.size());
        EXPECT_EQ(corners(thumbnail), corners(reference));

        const QImage small = decodedPNG(VideoThumbnailMaker::firstFramePNG(path(name), 160));
        EXPECT_EQ(small.size(), reference.size().scaled(160, 160, Qt::KeepAspectRatio));
        EXPECT_EQ(corners(small), corners(reference));
    }
    EXPECT_EQ(QImage(path("rotated-90.mp4.png")).size(), QSize(240, 320)) << "a portrait recording";
}

TEST_F(VideoThumbnailMakerTest, GivesNothingForWhatIsNotAPlayableVideo)
{
    QFile garbage(path("garbage.mp4"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    // A concat list naming a real video next to it: lists and playlists are not followed.
    QFile list(path("list.ffconcat"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("ffconcat version 1.0\nfile 'halves.mp4'\n");
    list.close();
    const QString fifo = path("fifo.mp4");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString directory = path("folder.mp4");
    ASSERT_TRUE(QDir().mkpath(directory));

    struct Case {
        const char* name;
        QString path;
        int maxPixel;
    };
    const Case cases[] = {
        {"empty path", QString(), 480},
        {"missing", path("missing.mp4"), 480},
        {"audio only", path("audio.m4a"), 480},
        {"audio with cover art", path("song-with-cover.mp3"), 480},
        {"not a video", path("garbage.mp4"), 480},
        {"concat list", path("list.ffconcat"), 480},
        {"FIFO", fifo, 480},
        {"directory", directory, 480},
        {"no room", path("halves.mp4"), 0},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        auto grab = std::async(std::launch::async, [&] {
            return VideoThumbnailMaker::firstFramePNG(testCase.path, testCase.maxPixel);
        });
        if (grab.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            ADD_FAILURE() << "blocked";
            std::quick_exit(1);
        }
        EXPECT_FALSE(grab.get().has_value());
    }
}

TEST_F(VideoThumbnailMakerTest, ReadsThePlayTimeTheContainerStates)
{
    const std::optional<double> video = VideoThumbnailMaker::durationSeconds(path("halves.mp4"));
    ASSERT_TRUE(video);
    EXPECT_NEAR(*video, 1.0, 0.1);
    const std::optional<double> audio = VideoThumbnailMaker::durationSeconds(path("audio.m4a"));
    ASSERT_TRUE(audio);
    EXPECT_NEAR(*audio, 1.0, 0.1);

    QFile garbage(path("not-a-movie.mov"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    EXPECT_EQ(VideoThumbnailMaker::durationSeconds(path("not-a-movie.mov")), std::nullopt);
    EXPECT_EQ(VideoThumbnailMaker::durationSeconds(path("missing.mp4")), std::nullopt);
    EXPECT_EQ(VideoThumbnailMaker::durationSeconds(folder->path()), std::nullopt);
}

} // namespace thumbnail_maker_test
} // namespace tulvo
