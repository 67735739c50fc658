#include "files/ImageDownsampler.h"

#include "system/SecurityScopedFileAccess.h"

#include "HalfRedPdf.h"
#include "fakes/GIFBuilder.h"
#include "fakes/PNGBuilder.h"
#include "fakes/WidgetTestApplication.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tulvo::testing {

namespace image_downsampler_test {

QByteArray encoded(const QImage& image, const char* format,
                   QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(transformation);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// A landscape picture whose left half is red, so a turn can be seen.
QImage landscape(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, width / 2, height, Qt::red);
    return image;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

} // namespace image_downsampler_test

TEST(ImageDownsampler, OrientedNaturalSize)
{
    struct Case {
        int sw, sh, tw, th;
        QSizeF expected;
    };
    const std::vector<Case> cases{
        {4000, 3000, 300, 400, QSizeF(3000, 4000)}, // turned photo
        {4000, 3000, 400, 300, QSizeF(4000, 3000)}, {0, 0, 0, 5, QSizeF(1, 5)}, {100, 50, 0, 0, QSizeF(1, 1)},
        {1000, 10, 100, 1, QSizeF(1000, 10)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImageDownsampler::orientedNaturalSize(c.sw, c.sh, c.tw, c.th), c.expected)
            << c.sw << "x" << c.sh << " / " << c.tw << "x" << c.th;
    }
}

TEST(ImageDownsampler, BoundedThumbnailsKeepTheNaturalSize)
{
    const QByteArray png =
        image_downsampler_test::encoded(image_downsampler_test::landscape(200, 100), "png");
    struct Case {
        int maxPixel;
        QSize bitmap;
    };
    const std::vector<Case> cases{
        {50, QSize(50, 25)},    {0, QSize(1, 1)},       // asks for at least one pixel
        {-7, QSize(1, 1)},      {400, QSize(200, 100)}, // never enlarged
        {200, QSize(200, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxPixel);
        const auto result = ImageDownsampler::downsample(png, c.maxPixel);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->image.size(), c.bitmap);
        const auto bitmap = ImageDownsampler::downsampledCGImage(png, c.maxPixel);
        ASSERT_TRUE(bitmap.has_value());
        EXPECT_EQ(bitmap->size(), c.bitmap);
    }
    const auto withSize = ImageDownsampler::downsampledCGImageWithNaturalSize(png, 50);
    ASSERT_TRUE(withSize.has_value());
    EXPECT_EQ(withSize->naturalSize, QSizeF(200, 100));

    EXPECT_FALSE(ImageDownsampler::downsample(QByteArray("not an image"), 50).has_value());
    EXPECT_FALSE(ImageDownsampler::downsample(QByteArray(), 50).has_value());
    EXPECT_FALSE(ImageDownsampler::naturalPixelSize(QByteArray("not an image")).has_value());
    EXPECT_FALSE(ImageDownsampler::fullResolutionDecode(QByteArray("not an image")).has_value());
}

TEST(ImageDownsampler, OrientationIsAppliedAndTurnsTheNaturalSize)
{
    const QImage sensor = image_downsampler_test::landscape(400, 300);
    struct Case {
        QImageIOHandler::Transformations transformation;
        QSize upright;
    };
    const std::vector<Case> cases{
        {QImageIOHandler::TransformationNone, QSize(400, 300)},
        {QImageIOHandler::TransformationRotate180, QSize(400, 300)},         // orientation 3
        {QImageIOHandler::TransformationMirror, QSize(400, 300)},            // orientation 2
        {QImageIOHandler::TransformationRotate90, QSize(300, 400)},          // orientation 6
        {QImageIOHandler::TransformationRotate270, QSize(300, 400)},         // orientation 8
        {QImageIOHandler::TransformationMirrorAndRotate90, QSize(300, 400)}, // orientation 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.transformation));
        const QByteArray jpeg = image_downsampler_test::encoded(sensor, "jpeg", c.transformation);
        const auto pixels = ImageDownsampler::naturalPixelSize(jpeg);
        ASSERT_TRUE(pixels.has_value());
        EXPECT_EQ(*pixels, QSizeF(c.upright));

        const auto full = ImageDownsampler::fullResolutionDecode(jpeg);
        ASSERT_TRUE(full.has_value());
        EXPECT_EQ(full->size(), c.upright);

        const auto small = ImageDownsampler::downsample(jpeg, 100);
        ASSERT_TRUE(small.has_value());
        EXPECT_EQ(small->naturalSize, QSizeF(c.upright));
        EXPECT_EQ(std::max(small->image.width(), small->image.height()), 100);
    }
    // Turned by a quarter: the red left half of the sensor image is on top.
    const auto upright = ImageDownsampler::fullResolutionDecode(
        image_downsampler_test::encoded(sensor, "jpeg", QImageIOHandler::TransformationRotate90));
    ASSERT_TRUE(upright.has_value());
    const QColor top = upright->pixelColor(150, 10);
    const QColor bottom = upright->pixelColor(150, 390);
    EXPECT_GT(top.red(), 200);
    EXPECT_GT(bottom.blue(), 200);
}

TEST(ImageDownsampler, ImagesClaimingHugeDimensionsAreRefused)
{
    // A tiny BMP whose header claims 60000 x 60000 pixels (over 13 GB to decode).
    QByteArray bmp = image_downsampler_test::encoded(QImage(1, 1, QImage::Format_RGB32), "bmp");
    ASSERT_GT(bmp.size(), 26);
    const qint32 huge = 60000;
    std::memcpy(bmp.data() + 18, &huge, 4);
    std::memcpy(bmp.data() + 22, &huge, 4);
    EXPECT_FALSE(ImageDownsampler::downsample(bmp, 100).has_value());
    EXPECT_FALSE(ImageDownsampler::fullResolutionDecode(bmp).has_value());
}

// What the decoder's limits make of hostile pictures: a header's claim is refused unread, a real
// picture too large to hold whole is still reduced (its rows are scaled as they are read) but never
// decoded at full size.
TEST(ImageDownsampler, HostilePicturesAreRefusedOrReducedWithinTheDecodeLimit)
{
    struct Case {
        const char* name;
        QByteArray data;
        std::optional<QSize> reduced;
        std::optional<QSize> full;
    };
    using namespace png_builder;
    const QByteArray claims30000 =
        pngHeader(30000, 30000) + pngChunk("IDAT", zlibOfZeros(rowBytes(30000, 1))) + pngChunk("IEND", {});
    // clang-format off
    const Case cases[] = {
        {"header claims 30000 x 30000", claims30000, std::nullopt, std::nullopt},
        // 144 MB decoded whole, over the limit.
        {"real 6000 x 6000 PNG", blankPNG(6000, 6000), QSize(2560, 2560), std::nullopt},
        {"GIF on a 60000 x 60000 canvas", gif_builder::animatedGIF(60000, 60000, 2), std::nullopt, std::nullopt},
        {"ordinary PNG", blankPNG(300, 200), QSize(300, 200), QSize(300, 200)},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reduced = ImageDownsampler::downsample(c.data, 2560);
        EXPECT_EQ(reduced ? std::optional(reduced->image.size()) : std::nullopt, c.reduced);
        const auto full = ImageDownsampler::fullResolutionDecode(c.data);
        EXPECT_EQ(full ? std::optional(full->size()) : std::nullopt, c.full);
    }
}

TEST(ImageDownsampler, FilesAreReadOnlyWhenTheyAreRegularLocalFiles)
{
    const SecurityScopedFileAccess access;
    QTemporaryDir dir;
    const QString png = image_downsampler_test::writeFile(
        dir, u"picture.data"_qs,
        image_downsampler_test::encoded(image_downsampler_test::landscape(80, 40), "png"));
    const auto result = ImageDownsampler::downsample(access, QUrl::fromLocalFile(png), 20);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->image.size(), QSize(20, 10));
    EXPECT_EQ(result->naturalSize, QSizeF(80, 40));
    EXPECT_EQ(ImageDownsampler::naturalPixelSize(access, QUrl::fromLocalFile(png)), QSizeF(80, 40));
    EXPECT_EQ(ImageDownsampler::fullResolutionDecode(access, QUrl::fromLocalFile(png))->size(),
              QSize(80, 40));

    // A FIFO without a writer would block a plain read.
    const QString fifo = dir.filePath(u"pipe.png"_qs);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(ImageDownsampler::downsample(access, QUrl::fromLocalFile(fifo), 20).has_value());
    EXPECT_FALSE(ImageDownsampler::naturalPixelSize(access, QUrl::fromLocalFile(fifo)).has_value());

    EXPECT_FALSE(ImageDownsampler::downsample(access, QUrl(u"https://example.com/a.png"_qs), 20).has_value());
    EXPECT_FALSE(
        ImageDownsampler::downsample(access, QUrl::fromLocalFile(dir.filePath(u"missing.png"_qs)), 20)
            .has_value());
    EXPECT_FALSE(ImageDownsampler::downsample(access, QUrl::fromLocalFile(dir.path()), 20).has_value());
}

TEST(ImageDownsampler, RasterizesAPDFPageToTheRequestedPixelsWithItsPointSize)
{
    const SecurityScopedFileAccess access;
    widgetApplication();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"page.pdf"_qs);
    writeHalfRedPdf(path);
    const auto page = ImageDownsampler::rasterizeAppKitImage(access, QUrl::fromLocalFile(path), 512);
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->image.size(), QSize(512, 256));
    EXPECT_NEAR(page->naturalSize.width(), 100, 0.5);
    EXPECT_NEAR(page->naturalSize.height(), 50, 0.5);
    EXPECT_GT(page->image.pixelColor(20, 128).red(), 200);
    EXPECT_LT(page->image.pixelColor(20, 128).green(), 60);

    // A drawing the bitmap readers understand is drawn at the requested size too.
    const QString png = image_downsampler_test::writeFile(
        dir, u"small.png"_qs,
        image_downsampler_test::encoded(image_downsampler_test::landscape(100, 50), "png"));
    const auto drawn = ImageDownsampler::rasterizeAppKitImage(access, QUrl::fromLocalFile(png), 512);
    ASSERT_TRUE(drawn.has_value());
    EXPECT_EQ(drawn->image.size(), QSize(512, 256));
    EXPECT_EQ(drawn->naturalSize, QSizeF(100, 50));

    const QString text = image_downsampler_test::writeFile(dir, u"notes.txt"_qs, "plain words");
    EXPECT_FALSE(ImageDownsampler::rasterizeAppKitImage(access, QUrl::fromLocalFile(text), 512).has_value());
}

} // namespace tulvo::testing
