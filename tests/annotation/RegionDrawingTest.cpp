#include "annotation/RegionDrawing.h"

#include "PixelChecks.h"
#include "annotation/AnnotationImage.h"
#include "annotation/ElementDrawing.h"
#include "annotation/MosaicEngine.h"
#include "annotation/ShadowDrawing.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace tulvo::annotation {
namespace region_drawing_test {

AnnotationElement element(AnnotationKind kind, Geometry geometry, AnnotationStyle style = {})
{
    return AnnotationElement{QUuid::createUuid(), std::move(kind), std::move(geometry), std::move(style)};
}

AnnotationElement rectElement(AnnotationKind kind, const Rect& rect, AnnotationStyle style = {})
{
    return element(std::move(kind), Geometry::rect(rect), std::move(style));
}

QImage filled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// One-pixel black and white columns: every mosaic cell and every blur turns them grey, so any grey
// pixel shows where an effect was drawn.
QImage stripes(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

bool isGrey(QRgb pixel)
{
    return qRed(pixel) > 40 && qRed(pixel) < 215;
}

// Each pixel names its own place: red is x, green is y.
QImage coordinates(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, qRgb(x, y, 0));
    return image;
}

QImage drawn(QImage canvas, const std::function<void(QPainter&)>& drawing)
{
    QPainter painter(&canvas);
    drawing(painter);
    painter.end();
    return canvas;
}

bool contains(const QPainterPath& path, double x, double y)
{
    return path.contains(QPointF(x, y));
}

TEST(RegionOutlineTest, CornersAreRoundedByAtMostHalfTheShorterSideAndGrowWithTheOutline)
{
    struct Case {
        const char* what;
        Rect rect;
        double cornerRadius;
        double expandedBy;
        Point probe;
        bool inside;
    };
    const Case cases[] = {
        // 10 x 40 with radius 50: round corners of radius 5, not elliptic ones reaching 20 down.
        {"beside a limited corner", Rect(0, 0, 10, 40), 50, 0, {0.5, 6}, true},
        {"in a limited corner", Rect(0, 0, 10, 40), 50, 0, {1, 1}, false},
        {"in the top's half circle", Rect(0, 0, 10, 40), 50, 0, {5, 0.5}, true},
        {"stored upside down", Rect(10, 40, -10, -40), 50, 0, {0.5, 6}, true},
        {"square corner", Rect(0, 0, 10, 40), 0, 0, {0.3, 0.3}, true},
        {"negative radius", Rect(0, 0, 10, 40), -4, 0, {0.3, 0.3}, true},
        // 100 x 60 with radius 8 grown by 2: outline (18, 18, 104, 64) with radius 10 about (28, 28).
        {"grown corner, outside radius 10", Rect(20, 20, 100, 60), 8, 2, {20.5, 20.5}, false},
        {"grown corner, inside radius 10", Rect(20, 20, 100, 60), 8, 2, {21.6, 21.6}, true},
        {"grown edge", Rect(20, 20, 100, 60), 8, 2, {18.5, 50}, true},
        {"beyond the grown edge", Rect(20, 20, 100, 60), 8, 2, {17.5, 50}, false},
        // Square regions grow square.
        {"grown square corner", Rect(20, 20, 100, 60), 0, 2, {18.2, 18.2}, true},
    };
    for (const Case& c : cases) {
        AnnotationStyle style;
        style.cornerRadius = c.cornerRadius;
        const std::optional<QPainterPath> outline = ElementDrawing::regionOutlinePath(
            rectElement(AnnotationKind::blur(), c.rect, style), c.expandedBy);
        ASSERT_TRUE(outline) << c.what;
        EXPECT_EQ(contains(*outline, c.probe.x, c.probe.y), c.inside) << c.what;
    }
}

TEST(RegionOutlineTest, OnlyRectanglesHaveAnOutline)
{
    for (const Geometry& geometry :
         {Geometry::segment({0, 0}, {50, 50}), Geometry::path({{0, 0}, {50, 50}}), Geometry::point({10, 10})})
        EXPECT_FALSE(ElementDrawing::regionOutlinePath(element(AnnotationKind::mosaic(), geometry), 0));
}

TEST(RegionOutlineTest, TheOutlineTurnsWithTheElement)
{
    AnnotationStyle style;
    style.cornerRadius = 0;
    style.rotation = 90;
    const std::optional<QPainterPath> outline =
        ElementDrawing::regionOutlinePath(rectElement(AnnotationKind::blur(), Rect(0, 0, 100, 20), style), 0);
    ASSERT_TRUE(outline);
    const QRectF bounds = outline->boundingRect();
    EXPECT_NEAR(bounds.left(), 40, 1e-6);
    EXPECT_NEAR(bounds.top(), -40, 1e-6);
    EXPECT_NEAR(bounds.width(), 20, 1e-6);
    EXPECT_NEAR(bounds.height(), 100, 1e-6);
}

TEST(EffectRegionTest, ABrushedRegionCoversAStrokeAtLeast24WideOrAsWideAsItsBlocks)
{
    struct Case {
        double lineWidth;
        double blockSize;
        int halfWidth;
    };
    for (const Case c : {Case{10, 12, 12}, Case{10, 30, 15}, Case{40, 12, 20}}) {
        AnnotationStyle style;
        style.lineWidth = c.lineWidth;
        style.mosaicBlockSize = c.blockSize;
        style.textOutline = false;
        const AnnotationElement brushed =
            element(AnnotationKind::mosaic(), Geometry::path({{30, 50}, {100, 50}, {170, 50}}), style);
        MosaicEngine mosaic(stripes(200, 100));
        const QImage image = drawn(mosaic.baseImage(), [&](QPainter& painter) {
            ElementDrawing::drawEffectRegion(painter, brushed, mosaic);
        });
        // The stroke spans rows 50 - h to 50 + h around its middle.
        const int first = 50 - c.halfWidth;
        const int last = 50 + c.halfWidth - 1;
        EXPECT_TRUE(isGrey(image.pixel(100, first))) << c.blockSize;
        EXPECT_TRUE(isGrey(image.pixel(100, last))) << c.blockSize;
        EXPECT_EQ(image.pixel(100, first - 2), mosaic.baseImage().pixel(100, first - 2)) << c.blockSize;
        EXPECT_EQ(image.pixel(100, last + 2), mosaic.baseImage().pixel(100, last + 2)) << c.blockSize;
        // Round caps reach half the width past the ends.
        EXPECT_TRUE(isGrey(image.pixel(30 - c.halfWidth + 2, 50))) << c.blockSize;
        EXPECT_EQ(image.pixel(30 - c.halfWidth - 2, 50), mosaic.baseImage().pixel(30 - c.halfWidth - 2, 50));
    }
}

TEST(EffectRegionTest, ARegionShowsItsSourceOnlyInsideItsRoundedRotatedRectangle)
{
    AnnotationStyle style;
    style.cornerRadius = 20;
    style.textOutline = false;
    MosaicEngine mosaic(stripes(200, 200));
    for (const AnnotationKind& kind : {AnnotationKind::mosaic(), AnnotationKind::blur()}) {
        const AnnotationElement region = rectElement(kind, Rect(40, 60, 120, 80), style);
        const QImage image = drawn(mosaic.baseImage(), [&](QPainter& painter) {
            ElementDrawing::drawEffectRegion(painter, region, mosaic);
        });
        EXPECT_TRUE(isGrey(image.pixel(100, 100)));
        EXPECT_TRUE(isGrey(image.pixel(42, 100)));
        EXPECT_EQ(image.pixel(42, 62), mosaic.baseImage().pixel(42, 62)) << "the rounded corner is left out";
        EXPECT_EQ(image.pixel(100, 58), mosaic.baseImage().pixel(100, 58));
    }
    style.rotation = 90;
    const AnnotationElement turned = rectElement(AnnotationKind::blur(), Rect(40, 80, 120, 40), style);
    const QImage image = drawn(mosaic.baseImage(), [&](QPainter& painter) {
        ElementDrawing::drawEffectRegion(painter, turned, mosaic);
    });
    // Turned upright about (100, 100): it now spans x 80...120 and y 40...160.
    EXPECT_TRUE(isGrey(image.pixel(100, 45)));
    EXPECT_EQ(image.pixel(50, 100), mosaic.baseImage().pixel(50, 100));
}

TEST(EffectRegionTest, WithoutASourceNothingIsDrawn)
{
    MosaicFilters failing = MosaicFilters::standard();
    failing.blur = [](const QImage&, double) -> std::optional<QImage> { return std::nullopt; };
    MosaicEngine mosaic(stripes(100, 100), failing);
    AnnotationStyle style;
    style.shadow = true;
    const AnnotationElement region = rectElement(AnnotationKind::blur(), Rect(10, 10, 50, 50), style);
    const QImage image = drawn(mosaic.baseImage(), [&](QPainter& painter) {
        ElementDrawing::drawEffectRegion(painter, region, mosaic);
    });
    EXPECT_EQ(image, mosaic.baseImage());
}

TEST(EffectRegionTest, TheBorderIsTheOutlineWidthOrElseTheLineWidth)
{
    struct Case {
        std::optional<double> outlineWidth;
        double lineWidth;
        int reach; // pixels of border outside the region's edge
    };
    for (const Case c : {Case{std::nullopt, 6, 3}, Case{2, 6, 1}, Case{std::nullopt, 10, 5}}) {
        AnnotationStyle style;
        style.cornerRadius = 8;
        style.textOutline = true;
        style.strokeColor = colors::blue;
        style.lineWidth = c.lineWidth;
        style.outlineWidth = c.outlineWidth;
        MosaicEngine mosaic(filled(200, 200, qRgb(200, 200, 200)));
        const AnnotationElement region = rectElement(AnnotationKind::blur(), Rect(50, 50, 100, 100), style);
        const QImage image = drawn(mosaic.baseImage(), [&](QPainter& painter) {
            ElementDrawing::drawEffectRegion(painter, region, mosaic);
        });
        const QRgb blue = colors::blue.qColor().rgba();
        EXPECT_EQ(image.pixel(100, 50 - c.reach), blue) << c.lineWidth;
        EXPECT_EQ(image.pixel(100, 50 + c.reach - 1), blue) << c.lineWidth;
        EXPECT_EQ(image.pixel(100, 50 - c.reach - 1), qRgb(200, 200, 200)) << c.lineWidth;
        EXPECT_NEAR(qRed(image.pixel(100, 50 + c.reach)), 200, 1) << c.lineWidth;
        // The border follows the rounded corner: a square one would cover this pixel.
        EXPECT_EQ(image.pixel(47, 47), qRgb(200, 200, 200)) << c.lineWidth;
    }
}

TEST(EffectRegionTest, AShadowFallsAroundTheRegionButNotUnderIt)
{
    AnnotationStyle style;
    style.shadow = true;
    style.textOutline = false;
    const QRgb grey = qRgb(200, 200, 200);
    MosaicEngine mosaic(filled(200, 200, grey));
    const AnnotationElement region = rectElement(AnnotationKind::mosaic(), Rect(50, 50, 100, 100), style);
    const QImage image = drawn(mosaic.baseImage(), [&](QPainter& painter) {
        ElementDrawing::drawEffectRegion(painter, region, mosaic);
    });
    EXPECT_EQ(image.pixel(100, 100), grey) << "the region covers its own shadow";
    EXPECT_EQ(image.pixel(100, 148), grey);
    // Moved 2 down by default: darker below than above, nothing far away.
    EXPECT_LT(qRed(image.pixel(100, 152)), qRed(image.pixel(100, 47)));
    EXPECT_LT(qRed(image.pixel(100, 47)), 200);
    EXPECT_EQ(image.pixel(100, 20), grey);
}

using pixel_checks::largestDifference;

TEST(EffectRegionTest, ALongRegionsShadowIsTheShadowOfItsWholeOutline)
{
    struct Case {
        Rect rect;
        double cornerRadius;
        std::optional<double> rotation;
        std::optional<Size> shadowOffset;
        std::optional<double> shadowRadius;
    };
    const Case cases[] = {
        {Rect(20.3, 30.6, 300, 100), 8, std::nullopt, std::nullopt, std::nullopt},
        {Rect(40, 40, 260, 180.5), 0, std::nullopt, Size{6, -4}, 9},
        {Rect(60.5, 90, 240, 60), 16, 30, std::nullopt, 12},
        {Rect(100, 100, 30, 20), 16, std::nullopt, std::nullopt, std::nullopt},
    };
    const QRgb grey = qRgb(200, 200, 200);
    for (const Case& c : cases) {
        AnnotationStyle style;
        style.shadow = true;
        style.textOutline = false;
        style.cornerRadius = c.cornerRadius;
        style.rotation = c.rotation;
        style.shadowOffset = c.shadowOffset;
        style.shadowRadius = c.shadowRadius;
        const AnnotationElement region = rectElement(AnnotationKind::mosaic(), c.rect, style);
        MosaicEngine mosaic(filled(360, 280, grey));
        const QImage image = drawn(mosaic.baseImage(), [&](QPainter& painter) {
            ElementDrawing::drawEffectRegion(painter, region, mosaic);
        });

        const QPainterPath outline = *ElementDrawing::regionOutlinePath(region, 0);
        const QImage solid = drawn(filled(360, 280, qRgba(0, 0, 0, 0)), [&](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(outline, Qt::black);
        });
        const ElementDrawing::ShadowMetrics metrics = ElementDrawing::shadowMetrics(style, 5);
        const QImage expected = drawn(mosaic.baseImage(), [&](QPainter& painter) {
            drawShadow(painter, solid, {0, 0},
                       ShadowSpec{metrics.offset, metrics.blur, ElementDrawing::shadowColor.qColor()});
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(outline, QColor(grey));
        });
        EXPECT_LE(largestDifference(image, expected), 3) << c.rect.origin.x << "," << c.rect.origin.y;
        EXPECT_GT(largestDifference(image, mosaic.baseImage()), 40) << "a shadow shows";
    }
}

TEST(EffectRegionTest, ABorderedRegionsShadowStartsAtTheBordersOuterEdge)
{
    AnnotationStyle style;
    style.shadow = true;
    style.shadowOffset = Size{0, 0};
    style.shadowRadius = 2;
    style.lineWidth = 12;
    style.textOutline = true;
    const QRgb grey = qRgb(200, 200, 200);
    MosaicEngine mosaic(filled(200, 200, grey));
    const AnnotationElement region = rectElement(AnnotationKind::blur(), Rect(50, 50, 100, 100), style);
    const QImage image = drawn(mosaic.baseImage(), [&](QPainter& painter) {
        ElementDrawing::drawEffectRegion(painter, region, mosaic);
    });
    // The border reaches 6 out, to row 44; a shadow of the ungrown outline would reach only
    // 3 rows, that of the grown one darkens row 43.
    EXPECT_LT(qRed(image.pixel(100, 43)), 190);
}

TEST(MagnifierTest, TheLensEnlargesAboutThePointItsOffsetNames)
{
    struct Case {
        const char* what;
        std::optional<double> zoom;
        std::optional<Size> offset;
        QPoint probe;
        int x; // where in the base image the probe's content comes from
        int y;
    };
    const Case cases[] = {
        {"centre", std::nullopt, std::nullopt, {120, 120}, 120, 120},
        {"four times by default", std::nullopt, std::nullopt, {132, 112}, 123, 118},
        {"zoom 2", 2.0, std::nullopt, {132, 112}, 126, 116},
        {"at least 1", 0.5, std::nullopt, {132, 112}, 132, 112},
        {"offset right and down", std::nullopt, Size{30, 20}, {120, 120}, 150, 140},
        {"offset, off centre", 2.0, Size{30, 20}, {110, 130}, 145, 145},
    };
    QImage base = coordinates(256);
    for (const double pixelRatio : {1.0, 2.0}) {
        // A capture's display pixel ratio changes nothing: the base image is drawn in pixels.
        base.setDevicePixelRatio(pixelRatio);
        for (const Case& c : cases) {
            AnnotationStyle style;
            style.magnifierZoom = c.zoom;
            style.magnifierOffset = c.offset;
            style.textOutline = false;
            const AnnotationElement lens =
                rectElement(AnnotationKind::magnifier(), Rect(100, 100, 40, 40), style);
            const QImage image = drawn(filled(256, 256, qRgb(0, 0, 255)), [&](QPainter& painter) {
                ElementDrawing::drawMagnifier(painter, base, lens, Size{256, 256});
            });
            const QRgb pixel = image.pixel(c.probe);
            EXPECT_NEAR(qRed(pixel), c.x, 1) << c.what << " at pixel ratio " << pixelRatio;
            EXPECT_NEAR(qGreen(pixel), c.y, 1) << c.what << " at pixel ratio " << pixelRatio;
            EXPECT_EQ(image.pixel(98, 120), qRgb(0, 0, 255)) << c.what << ": nothing outside the lens";
        }
    }
}

TEST(MagnifierTest, BeyondTheImageTheLensShowsNothing)
{
    AnnotationStyle style;
    style.magnifierOffset = Size{-90, 0};
    style.textOutline = false;
    const AnnotationElement lens = rectElement(AnnotationKind::magnifier(), Rect(0, 100, 40, 40), style);
    const QImage image = drawn(filled(256, 256, qRgb(0, 0, 255)), [&](QPainter& painter) {
        ElementDrawing::drawMagnifier(painter, coordinates(256), lens, Size{256, 256});
    });
    // The lens centre (20, 120) shows (-70, 120), left of the image: no wrapped-around content.
    EXPECT_EQ(image.pixel(20, 120), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(2, 120), qRgb(0, 0, 255));
}

TEST(MagnifierTest, ARotatedLensTurnsItsOutlineButNotItsContent)
{
    AnnotationStyle style;
    style.rotation = 90;
    style.magnifierZoom = 1;
    style.cornerRadius = 0;
    style.textOutline = false;
    const AnnotationElement lens = rectElement(AnnotationKind::magnifier(), Rect(60, 110, 120, 20), style);
    const QImage image = drawn(filled(256, 256, qRgb(0, 0, 255)), [&](QPainter& painter) {
        ElementDrawing::drawMagnifier(painter, coordinates(256), lens, Size{256, 256});
    });
    // Upright, the lens spans x 110...130 and y 60...180; at zoom 1 each pixel shows itself.
    EXPECT_EQ(image.pixel(120, 70), qRgb(120, 70, 0));
    EXPECT_EQ(image.pixel(70, 120), qRgb(0, 0, 255));
}

TEST(SpotlightTest, EverythingOutsideTheHolesIsDimmedOnceWithTheFirstFillColour)
{
    AnnotationStyle first;
    first.fillColor = RGBAColor{0, 0, 0.5, 0.7};
    first.cornerRadius = 0;
    first.textOutline = false;
    AnnotationStyle second = first;
    second.fillColor = colors::red;
    const std::vector<AnnotationElement> spotlights = {
        rectElement(AnnotationKind::spotlight(), Rect(20, 20, 60, 40), first),
        rectElement(AnnotationKind::spotlight(), Rect(60, 40, 60, 40), second),
    };
    const QRgb white = qRgb(255, 255, 255);
    const QImage image = drawn(filled(200, 100, white), [&](QPainter& painter) {
        ElementDrawing::drawSpotlights(spotlights, painter, Size{200, 100});
    });
    for (const QPoint hole : {QPoint(30, 30), QPoint(110, 70), QPoint(70, 50)})
        EXPECT_EQ(image.pixel(hole), white) << hole.x() << "," << hole.y();
    // White under (0, 0, 0.5) at 0.7: 255 × 0.3 in red and green, plus 0.7 × 127.5 in blue.
    for (const QPoint outside : {QPoint(5, 5), QPoint(150, 20), QPoint(30, 90)}) {
        const QRgb pixel = image.pixel(outside);
        EXPECT_NEAR(qRed(pixel), 77, 2) << outside.x() << "," << outside.y();
        EXPECT_NEAR(qGreen(pixel), 77, 2);
        EXPECT_NEAR(qBlue(pixel), 166, 2);
    }
}

TEST(SpotlightTest, WithoutAFillColourTheDimmingIsHalfBlack)
{
    AnnotationStyle style;
    style.textOutline = false;
    const std::vector<AnnotationElement> spotlights = {
        rectElement(AnnotationKind::spotlight(), Rect(50, 20, 100, 60), style)};
    const QImage image = drawn(filled(200, 100, qRgb(255, 255, 255)), [&](QPainter& painter) {
        ElementDrawing::drawSpotlights(spotlights, painter, Size{200, 100});
    });
    EXPECT_NEAR(qRed(image.pixel(10, 10)), 128, 1);
    EXPECT_EQ(image.pixel(100, 50), qRgb(255, 255, 255));
    // The default corner radius 16 rounds the hole: its very corner is dimmed.
    EXPECT_NEAR(qRed(image.pixel(51, 21)), 128, 1);
}

TEST(SpotlightTest, NoSpotlightsDrawNothing)
{
    const QImage canvas = filled(50, 50, qRgb(10, 200, 30));
    const QImage image = drawn(canvas, [](QPainter& painter) {
        ElementDrawing::drawSpotlights({}, painter, Size{50, 50});
    });
    EXPECT_EQ(image, canvas);
}

TEST(SpotlightTest, AShadowFallsOnlyOutsideTheHoleAndTheBorderRunsAlongIt)
{
    AnnotationStyle style;
    style.cornerRadius = 0;
    style.shadow = true;
    style.textOutline = true;
    style.lineWidth = 2;
    style.strokeColor = colors::green;
    const std::vector<AnnotationElement> spotlights = {
        rectElement(AnnotationKind::spotlight(), Rect(50, 20, 100, 50), style)};
    const QImage image = drawn(filled(200, 100, qRgb(255, 255, 255)), [&](QPainter& painter) {
        ElementDrawing::drawSpotlights(spotlights, painter, Size{200, 100});
    });
    EXPECT_EQ(image.pixel(100, 67), qRgb(255, 255, 255)) << "no shadow inside the hole";
    EXPECT_EQ(image.pixel(100, 22), qRgb(255, 255, 255));
    const int dimmed = qRed(image.pixel(10, 90));
    EXPECT_LT(qRed(image.pixel(100, 73)), dimmed - 10) << "the shadow darkens the dimmed area below";
    EXPECT_EQ(image.pixel(100, 70), colors::green.qColor().rgba());
    EXPECT_EQ(image.pixel(100, 20), colors::green.qColor().rgba());
}

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ImageElementTest : public ::testing::Test {
protected:
    int decodes = 0;
    AnnotationImageDecodeCache cache{[this](const QByteArray& data) {
        ++decodes;
        return AnnotationImageDecodeCache::decode(data);
    }};

    // A 2 x 2 picture: red, green on top, blue, white below.
    static QImage quadrants()
    {
        QImage image(2, 2, QImage::Format_ARGB32);
        image.setPixel(0, 0, qRgb(255, 0, 0));
        image.setPixel(1, 0, qRgb(0, 255, 0));
        image.setPixel(0, 1, qRgb(0, 0, 255));
        image.setPixel(1, 1, qRgb(255, 255, 255));
        return image;
    }

    QImage draw(const AnnotationElement& picture)
    {
        return drawn(filled(100, 100, qRgb(0, 0, 0)),
                     [&](QPainter& painter) { ElementDrawing::drawImageElement(painter, picture, cache); });
    }
};

TEST_F(ImageElementTest, ThePictureFillsTheRectangleAndIsDecodedOnce)
{
    const AnnotationImage payload(QUuid::createUuid(), pngOf(quadrants()), 2, 2);
    const AnnotationElement picture = rectElement(AnnotationKind::image(payload), Rect(90, 90, -80, -80));
    for (int round = 0; round < 2; ++round) {
        const QImage image = draw(picture);
        EXPECT_EQ(image.pixel(15, 15), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(85, 15), qRgb(0, 255, 0));
        EXPECT_EQ(image.pixel(15, 85), qRgb(0, 0, 255));
        EXPECT_EQ(image.pixel(85, 85), qRgb(255, 255, 255));
        EXPECT_EQ(image.pixel(5, 50), qRgb(0, 0, 0));
    }
    EXPECT_EQ(decodes, 1);
}

TEST_F(ImageElementTest, OpacityAppliesAndBytesThatAreNoPictureDrawNothing)
{
    AnnotationStyle style;
    style.opacity = 0.5;
    const AnnotationImage white(QUuid::createUuid(), pngOf(filled(4, 4, qRgb(255, 255, 255))), 4, 4);
    EXPECT_NEAR(
        qRed(draw(rectElement(AnnotationKind::image(white), Rect(0, 0, 50, 50), style)).pixel(25, 25)), 128,
        1);

    const AnnotationImage broken(QUuid::createUuid(), "not a picture", 4, 4);
    EXPECT_EQ(draw(rectElement(AnnotationKind::image(broken), Rect(0, 0, 50, 50))),
              filled(100, 100, qRgb(0, 0, 0)));
    EXPECT_EQ(draw(rectElement(AnnotationKind::mosaic(), Rect(0, 0, 50, 50))),
              filled(100, 100, qRgb(0, 0, 0)));
}

// A region draws from only the part of its source under it. Drawn with a fresh engine, it must look
// exactly as drawn from a source made whole: rectangles, turned and rounded ones, brushed strokes,
// at the image's edges and under a scaled, clipped painter.
TEST(EffectRegionTest, ARegionDrawnFromItsPartOfTheSourceMatchesOneDrawnFromTheWholeSource)
{
    AnnotationStyle turned;
    turned.rotation = 33;
    turned.cornerRadius = 12;
    AnnotationStyle brushed;
    brushed.lineWidth = 14;
    const std::vector<AnnotationElement> regions = {
        rectElement(AnnotationKind::blur(), Rect(20, 30, 90, 50)),
        rectElement(AnnotationKind::mosaic(), Rect(20, 30, 90, 50)),
        rectElement(AnnotationKind::blur(), Rect(60, 40, 100, 70), turned),
        rectElement(AnnotationKind::mosaic(), Rect(-10, -10, 60, 40), turned),
        rectElement(AnnotationKind::blur(), Rect(150, 100, 80, 80)),
        // Edges on the squares in which the engine makes its sources.
        rectElement(AnnotationKind::blur(), Rect(64, 64, 64, 64)),
        rectElement(AnnotationKind::mosaic(), Rect(64, 64, 64, 64)),
        element(AnnotationKind::mosaic(), Geometry::path({{10, 150}, {90, 120}, {170, 160}}), brushed),
        element(AnnotationKind::blur(), Geometry::path({{10, 150}, {90, 120}, {170, 160}}), brushed),
    };
    // Busy, so that a pixel taken from anywhere else shows.
    QImage base(200, 200, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            base.setPixel(x, y, qRgb(x, y, (x * 37 + y * 91) % 256));
    for (const bool scaled : {false, true}) {
        for (const AnnotationElement& region : regions) {
            const auto draw = [&](MosaicEngine& mosaic) {
                return drawn(base, [&](QPainter& painter) {
                    if (scaled) {
                        painter.scale(0.7, 0.7);
                        painter.setClipRect(QRectF(30, 20, 120, 140));
                    }
                    ElementDrawing::drawEffectRegion(painter, region, mosaic);
                });
            };
            MosaicEngine fresh(base);
            MosaicEngine whole(base);
            ASSERT_TRUE(whole.pixelated(region.style.mosaicBlockSize));
            ASSERT_TRUE(whole.blurred(region.style.blurRadius));
            EXPECT_EQ(draw(fresh), draw(whole))
                << "region " << (&region - regions.data()) << " scaled " << scaled;
        }
    }
}

} // namespace region_drawing_test
} // namespace tulvo::annotation
