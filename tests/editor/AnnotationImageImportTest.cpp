// Pictures brought into an annotation: the pixel bound, decoding and scaling, the clipboard's file
// and bytes, and where a new image element lands.

#include "editor/AnnotationImageImport.h"
#include "fakes/FakeEditorClipboard.h"
#include "fakes/PNGBuilder.h"
#include "fakes/TestMedia.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tulvo::image_import_testing {

using namespace tulvo::annotation;
namespace Import = tulvo::editor::AnnotationImageImport;

QImage decoded(const QByteArray& data)
{
    QImage image;
    image.loadFromData(data);
    return image;
}

QByteArray formatOf(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).format();
}

// A picture whose left half is red and right half blue, so a turn shows in the pixels.
QImage twoColourImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

TEST(ImageImportBoundTest, IsTwiceTheLongerCanvasSideWithinItsLimits)
{
    struct Case {
        Size canvas;
        int bound;
    };
    const Case cases[] = {
        {{1000, 600}, 2000}, {{100, 50}, 256},     {{3000, 2000}, 4096},
        {{600, 1000}, 2000}, {{1000.2, 10}, 2002}, {{0, 0}, 256},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Import::maxPixel(c.canvas), c.bound) << c.canvas.width << " x " << c.canvas.height;
    }
}

TEST(ImageImportPlacementTest, FitsIntoHalfTheCanvasAndStaysInside)
{
    struct Case {
        const char* name;
        Size pixels;
        Size canvas;
        std::optional<Point> anchor;
        double pointsPerPixel;
        Rect expected;
    };
    const Case cases[] = {
        {"natural size, centred", {400, 300}, {800, 800}, std::nullopt, 1, {200, 250, 400, 300}},
        {"wide image shrunk to half the width",
         {2000, 1000},
         {800, 800},
         std::nullopt,
         1,
         {200, 300, 400, 200}},
        {"large photo on a document", {4000, 3000}, {1000, 800}, std::nullopt, 1, {250, 213, 500, 375}},
        {"anchored", {100, 50}, {1000, 800}, Point{300, 200}, 1, {250, 175, 100, 50}},
        {"anchor near the far corner moves inward",
         {100, 50},
         {1000, 800},
         Point{990, 795},
         1,
         {900, 750, 100, 50}},
        {"anchor near the origin moves inward", {100, 50}, {1000, 800}, Point{3, 4}, 1, {0, 0, 100, 50}},
        {"retina canvas halves the size", {400, 200}, {1000, 800}, std::nullopt, 0.5, {400, 350, 200, 100}},
        {"a sliver keeps one unit", {4000, 1}, {1000, 800}, std::nullopt, 1, {250, 400, 500, 1}},
        {"no pixels", {0, 100}, {1000, 800}, std::nullopt, 1, {}},
        {"no canvas", {100, 100}, {1000, 0}, std::nullopt, 1, {}},
    };
    for (const Case& c : cases) {
        const Rect placed = Import::placement(c.pixels, c.canvas, c.anchor, c.pointsPerPixel);
        EXPECT_EQ(placed.origin, c.expected.origin) << c.name;
        EXPECT_EQ(placed.size, c.expected.size) << c.name;
    }
}

TEST(ImageImportEncodedTest, KeepsAnUprightPNGThatFitsByteForByte)
{
    const QByteArray png = test_media::encodedImage(1200, 800, "PNG");
    const auto payload = Import::payloadFromEncoded(png, Import::maxPixel({1000, 600}));
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->data(), png);
    EXPECT_EQ(payload->pixelSize(), (Size{1200, 800}));
}

TEST(ImageImportEncodedTest, ReencodesOtherFormatsAsPNGAtTheirSize)
{
    const QByteArray jpeg = test_media::encodedImage(1200, 800, "JPG");
    const auto payload = Import::payloadFromEncoded(jpeg, 2000);
    ASSERT_TRUE(payload);
    EXPECT_EQ(formatOf(payload->data()), "png");
    EXPECT_EQ(payload->pixelSize(), (Size{1200, 800}));
    EXPECT_EQ(decoded(payload->data()).size(), QSize(1200, 800));
}

TEST(ImageImportEncodedTest, ScalesALargePictureDownToTheBound)
{
    const QByteArray png = test_media::encodedImage(5000, 2500, "PNG");
    const auto payload = Import::payloadFromEncoded(png, Import::maxPixel({1000, 600}));
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->pixelSize(), (Size{2000, 1000}));
    EXPECT_EQ(decoded(payload->data()).size(), QSize(2000, 1000));
}

TEST(ImageImportEncodedTest, TurnsATaggedPhotoUpright)
{
    // Stored 40 x 20 with the left half red; the tag says to turn it a quarter clockwise, so upright it
    // is 20 x 40 with red on top.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    if (!writer.supportsOption(QImageIOHandler::ImageTransformation))
        GTEST_SKIP() << "this Qt writes no orientation tags";
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(twoColourImage(40, 20)));
    buffer.close();

    const auto payload = Import::payloadFromEncoded(jpeg, 2000);
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->pixelSize(), (Size{20, 40}));
    const QImage upright = decoded(payload->data());
    ASSERT_EQ(upright.size(), QSize(20, 40));
    EXPECT_GT(qRed(upright.pixel(10, 5)), 200);
    EXPECT_GT(qBlue(upright.pixel(10, 35)), 200);
}

TEST(ImageImportEncodedTest, RefusesWhatIsNoPictureOrClaimsTooMuch)
{
    EXPECT_FALSE(Import::payloadFromEncoded({}, 2000));
    EXPECT_FALSE(Import::payloadFromEncoded("not an image at all", 2000));
    // A header claiming 30000 x 30000 with no pixels behind it is refused before anything is decoded.
    EXPECT_FALSE(Import::payloadFromEncoded(png_builder::pngClaimingHugeSize(), 2000));
}

TEST(ImageImportBitmapTest, ScalesWithRoundedSidesOfAtLeastOnePixel)
{
    struct Case {
        QSize source;
        int bound;
        QSize expected;
    };
    const Case cases[] = {
        {{1, 1000}, 256, {1, 256}},    {{1000, 1}, 256, {256, 1}},  {{300, 200}, 256, {256, 171}},
        {{300, 200}, 300, {300, 200}}, {{300, 200}, 0, {300, 200}},
    };
    for (const Case& c : cases) {
        QImage image(c.source, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::green);
        const auto payload = Import::payloadFromImage(image, c.bound);
        ASSERT_TRUE(payload) << c.source.width() << " x " << c.source.height();
        EXPECT_EQ(payload->pixelSize(), (Size{double(c.expected.width()), double(c.expected.height())}));
        EXPECT_EQ(decoded(payload->data()).size(), c.expected);
    }
    EXPECT_FALSE(Import::payloadFromImage(QImage(), 256));
}

class ImageImportClipboardTest : public ::testing::Test {
protected:
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir folder;
    FakeEditorClipboard clipboard;
};

TEST_F(ImageImportClipboardTest, PrefersTheNamedFileOverTheClipboardsBytes)
{
    const QByteArray filePNG = test_media::encodedImage(30, 20, "PNG");
    clipboard.filePath = writeFile(QStringLiteral("picture.png"), filePNG);
    clipboard.image = test_media::encodedImage(10, 10, "PNG");
    EXPECT_TRUE(Import::canImport(clipboard));
    const auto payload = Import::payload(clipboard, 2000);
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->data(), filePNG);
}

TEST_F(ImageImportClipboardTest, FallsBackToTheBytesWhenTheFileCannotBeUsed)
{
    const QByteArray bytes = test_media::encodedImage(10, 10, "PNG");
    const QString fifo = folder.filePath(QStringLiteral("pipe.png"));
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString cases[] = {
        writeFile(QStringLiteral("broken.png"), "garbage"), folder.filePath(QStringLiteral("missing.png")),
        folder.path(),
        fifo, // a FIFO would block a plain read forever
    };
    for (const QString& path : cases) {
        clipboard.filePath = path;
        clipboard.image = bytes;
        const auto payload = Import::payload(clipboard, 2000);
        ASSERT_TRUE(payload) << path.toStdString();
        EXPECT_EQ(payload->data(), bytes) << path.toStdString();
        clipboard.image.reset();
        EXPECT_FALSE(Import::payload(clipboard, 2000)) << path.toStdString();
    }
}

TEST_F(ImageImportClipboardTest, AnEmptyClipboardHasNothingToImport)
{
    EXPECT_FALSE(Import::canImport(clipboard));
    EXPECT_FALSE(Import::payload(clipboard, 2000));
    clipboard.image = QByteArray();
    EXPECT_FALSE(Import::canImport(clipboard));
}

TEST(ImageImportElementTest, IsANewRedImageElementInTheRectangle)
{
    const auto payload = Import::payloadFromImage(QImage(QSize(4, 4), QImage::Format_RGB32), 256);
    ASSERT_TRUE(payload);
    const Rect frame{10, 20, 40, 40};
    const AnnotationElement first = Import::element(*payload, frame);
    const AnnotationElement second = Import::element(*payload, frame);
    EXPECT_NE(first.id, second.id);
    ASSERT_NE(first.kind.imagePayload(), nullptr);
    EXPECT_EQ(*first.kind.imagePayload(), *payload);
    EXPECT_EQ(first.geometry, Geometry::rect(frame));
    EXPECT_EQ(first.style.strokeColor, colors::red);
    AnnotationStyle expectedStyle;
    expectedStyle.strokeColor = colors::red;
    EXPECT_EQ(first.style, expectedStyle);
}

} // namespace tulvo::image_import_testing
