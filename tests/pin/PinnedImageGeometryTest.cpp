#include "pin/PinnedImagePlacement.h"
#include "pin/PinnedImageResizeGeometry.h"
#include "pin/PinnedStickerZoomGeometry.h"

#include <QDebug>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tulvo::pin_geometry_testing {

std::string describe(const std::optional<QRectF>& rect)
{
    if (!rect) return "none";
    QString text;
    QDebug(&text).nospace() << *rect;
    return text.toStdString();
}

std::string describe(std::optional<PinnedImageResizeEdge> edge)
{
    return edge ? rawName(*edge).toStdString() : "none";
}

using Edge = PinnedImageResizeEdge;

TEST(PinnedImagePixelSizeTest, TheLargestRepresentationWinsAndTheEarliestOnATie)
{
    EXPECT_EQ(PinnedImagePixelSize::largest({{100, 100}, {300, 50}, {50, 300}}, {10, 10}), QSizeF(300, 50));
    EXPECT_EQ(PinnedImagePixelSize::largest({{0, 0}, {-1, 5}}, {0.4, 2.5}), QSizeF(1, 2.5))
        << "only vector representations: the size in points, each side at least 1";
    EXPECT_EQ(PinnedImagePixelSize::largest({}, {0, 0}), QSizeF(1, 1));
    QImage image(40, 30, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    EXPECT_EQ(PinnedImagePixelSize::of(image), QSizeF(40, 30));
    EXPECT_EQ(PinnedImagePixelSize::of(QImage()), QSizeF(1, 1));
    EXPECT_EQ(PinnedImageReferenceSize::inPoints({2400, 1600}, 2), QSizeF(1200, 800));
}

TEST(PinnedImageInitialLayoutTest, AnImageIsShrunkToFitAndCentredButNeverEnlarged)
{
    struct Case {
        QSizeF size;
        QRectF visible;
        QRectF frame;
        double scale;
    };
    const Case cases[] = {
        {{4000, 1000}, {0, 25, 1440, 875}, {0, 283, 1440, 360}, 0.36},
        {{300, 200}, {0, 0, 1000, 800}, {350, 300, 300, 200}, 1.0},
        // Half a pixel off centre rounds away from zero.
        {{0, 0}, {0, 0, 100, 100}, {50, 50, 1, 1}, 1.0},
        {{301, 201}, {-1000, -1000, 1000, 1000}, {-651, -601, 301, 201}, 1.0},
        {{1000, 2000}, {0, 0, 500, 500}, {125, 0, 250, 500}, 0.25},
    };
    for (const Case& c : cases) {
        const PinnedImageInitialLayout layout = PinnedImageInitialLayout::fit(c.size, c.visible);
        EXPECT_EQ(describe(layout.frame), describe(c.frame)) << describe(c.visible);
        EXPECT_DOUBLE_EQ(layout.scale, c.scale) << describe(c.visible);
    }
}

TEST(PinnedStickerOnScreenPlacementTest, AFrameGoesIntoTheVisibleAreaOfTheDisplayItOverlapsMost)
{
    // A: a top panel of 30; B to its right, all visible.
    const std::vector<PinnedStickerScreenBounds> screens{
        {{0, 0, 1000, 800}, {0, 30, 1000, 770}},
        {{1000, 0, 800, 600}, {1000, 0, 800, 600}},
    };
    struct Case {
        const char* name;
        QRectF frame;
        std::optional<QRectF> expected;
    };
    const Case cases[] = {
        {"inside stays", {100, 100, 200, 100}, QRectF(100, 100, 200, 100)},
        {"touching every edge stays", {0, 30, 1000, 770}, QRectF(0, 30, 1000, 770)},
        {"under the top panel moves down", {100, 5, 200, 100}, QRectF(100, 30, 200, 100)},
        {"past the bottom moves up", {100, 750, 200, 100}, QRectF(100, 700, 200, 100)},
        {"past the left moves right", {-50, 100, 200, 100}, QRectF(0, 100, 200, 100)},
        {"more on B goes to B", {950, 100, 200, 100}, QRectF(1000, 100, 200, 100)},
        {"a tie goes to the first display", {900, 100, 200, 100}, QRectF(800, 100, 200, 100)},
        {"taller than the area: top edges aligned", {100, 0, 200, 900}, QRectF(100, 30, 200, 900)},
        {"wider than the area: left edges aligned", {-100, 100, 1200, 100}, QRectF(0, 100, 1200, 100)},
        {"the shift is rounded", {-0.5, 100, 10, 10}, QRectF(0.5, 100, 10, 10)},
        {"off every display", {3000, 3000, 10, 10}, std::nullopt},
        {"touching a display's edge only", {-10, 100, 10, 10}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(PinnedStickerOnScreenPlacement::frame(c.frame, screens)), describe(c.expected))
            << c.name;
    EXPECT_EQ(PinnedStickerOnScreenPlacement::frame({0, 0, 10, 10}, {}), std::nullopt);
}

TEST(PinnedImageHoverRegionTest, TheRegionJoinsThePinAndItsChrome)
{
    const QRectF pin(100, 100, 200, 100);
    EXPECT_EQ(PinnedImageHoverRegion::interactionFrame(pin, {}), pin);
    EXPECT_EQ(
        PinnedImageHoverRegion::interactionFrame(pin, {{150, 60, 100, 30}, QRectF(), {310, 120, 20, 20}}),
        QRectF(100, 60, 230, 140));
}

TEST(PinnedImageResizeHitTesterTest, CornersWinOverEdgesAndThresholdsAreInclusive)
{
    const QRectF bounds(0, 0, 100, 80);
    struct Case {
        QPointF point;
        std::optional<Edge> expected;
    };
    const Case cases[] = {
        // 5 right of the left edge, 10 below the top edge: the corner wins.
        {{5, 10}, Edge::topLeft},    {{12, 12}, Edge::topLeft},     {{95, 5}, Edge::topRight},
        {{5, 75}, Edge::bottomLeft}, {{98, 78}, Edge::bottomRight}, {{-3, 40}, Edge::left},
        {{-9, 40}, std::nullopt},    {{8, 40}, Edge::left},         {{108, 40}, Edge::right},
        {{50, -8}, Edge::top},       {{50, 88}, Edge::bottom},      {{50, 7}, Edge::top},
        {{13, 40}, std::nullopt},    {{50, 40}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(PinnedImageResizeHitTester::edge(bounds, c.point, 8, 12)), describe(c.expected))
            << c.point.x() << "," << c.point.y();
}

TEST(PinnedImageEdgeResizeGeometryTest, TheFrameKeepsItsAspectAndTheOppositeSide)
{
    // A 300 x 200 pin showing a 600 x 400 image at half size.
    const QRectF start(100, 100, 300, 200);
    const QSizeF base(600, 400);
    struct Case {
        Edge edge;
        QPointF delta;
        double scale;
        QRectF frame;
    };
    const Case cases[] = {
        {Edge::right, {60, 0}, 0.6, {100, 80, 360, 240}},
        {Edge::left, {-60, 0}, 0.6, {40, 80, 360, 240}},
        // Up is a negative dy.
        {Edge::top, {0, -40}, 0.6, {70, 60, 360, 240}},
        {Edge::bottom, {0, 40}, 0.6, {70, 100, 360, 240}},
        // A corner follows the axis the pointer moved further: the height's 300 / 400.
        {Edge::bottomRight, {10, 100}, 0.75, {100, 100, 450, 300}},
        {Edge::topLeft, {-60, -10}, 0.6, {40, 60, 360, 240}},
        {Edge::topRight, {60, -10}, 0.6, {100, 60, 360, 240}},
        {Edge::bottomLeft, {-60, 10}, 0.6, {40, 100, 360, 240}},
        // Below the minimum scale.
        {Edge::right, {-290, 0}, 0.1, {100, 180, 60, 40}},
    };
    for (const Case& c : cases) {
        const std::string name = rawName(c.edge).toStdString();
        EXPECT_DOUBLE_EQ(PinnedImageEdgeResizeGeometry::scale(start, c.edge, base, c.delta, 0.1, 10), c.scale)
            << name;
        EXPECT_EQ(describe(PinnedImageEdgeResizeGeometry::frame(start, c.edge, base, c.delta, 0.1, 10)),
                  describe(c.frame))
            << name;
    }
}

TEST(PinnedImageEdgeResizeGeometryTest, DegenerateSizesAndCrossedLimits)
{
    const QRectF start(0, 0, 300, 200);
    EXPECT_EQ(PinnedImageEdgeResizeGeometry::scale(start, Edge::right, {0, 400}, {60, 0}, 0.25, 4), 0.25);
    EXPECT_EQ(PinnedImageEdgeResizeGeometry::scale(start, Edge::bottom, {600, 0}, {0, 60}, 0.25, 4), 0.25);
    EXPECT_EQ(PinnedImageEdgeResizeGeometry::scale(start, Edge::topLeft, {600, 0}, {0, 60}, 0.25, 4), 0.25);
    EXPECT_EQ(PinnedImageEdgeResizeGeometry::scale(start, Edge::right, {600, 400}, {60, 0}, 2, 1), 1)
        << "the maximum wins when the limits cross";
    EXPECT_EQ(
        PinnedImageEdgeResizeGeometry::frame(start, Edge::right, {600, 400}, {-300, 0}, 0.001, 4).size(),
        QSizeF(1, 1))
        << "a frame never rounds to nothing";
}

TEST(PinnedImageFreeResizeGeometryTest, TheDraggedEdgesMoveAndTheOppositeOnesStay)
{
    const QRectF start(10.5, 20.5, 300, 200);
    const QSizeF minimum(160, 90);
    struct Case {
        Edge edge;
        QPointF delta;
        QRectF frame;
    };
    const Case cases[] = {
        // A side passes what it does not move through unrounded.
        {Edge::right, {20.4, 0}, {10.5, 20.5, 320, 200}},
        {Edge::left, {-20.4, 0}, {-10, 20.5, 320, 200}},
        {Edge::top, {0, -10.4}, {10.5, 10, 300, 210}},
        {Edge::bottom, {0, 10.4}, {10.5, 20.5, 300, 210}},
        // A corner rounds all four.
        {Edge::topLeft, {-10, -10}, {1, 11, 310, 210}},
        {Edge::topRight, {10, -10}, {11, 11, 310, 210}},
        {Edge::bottomLeft, {-10, 10}, {1, 21, 310, 210}},
        {Edge::bottomRight, {10, 10}, {11, 21, 310, 210}},
        // The minimum stops the drag; the right edge (310.5) stays where it was.
        {Edge::left, {250, 0}, {151, 20.5, 160, 200}},
        {Edge::bottom, {0, -150}, {10.5, 20.5, 300, 90}},
        {Edge::topRight, {-250, 150}, {11, 131, 160, 90}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(PinnedImageFreeResizeGeometry::frame(start, c.edge, c.delta, minimum)),
                  describe(c.frame))
            << rawName(c.edge).toStdString();
}

TEST(PinnedStickerScaleGeometryTest, ZoomKeepsTheAnchorInPlace)
{
    struct Case {
        const char* name;
        QPointF anchor;
        QRectF old;
        QSizeF size;
        QRectF expected;
    };
    const Case cases[] = {
        {"anchor inside", {25, 75}, {0, 0, 100, 100}, {200, 200}, {-25, -75, 200, 200}},
        {"anchor outside: around the centre", {500, 500}, {0, 0, 100, 100}, {200, 200}, {-50, -50, 200, 200}},
        {"empty old frame: around the centre", {0, 50}, {0, 0, 0, 100}, {200, 200}, {-100, -50, 200, 200}},
        {"origin rounded", {10, 10}, {0, 0, 20, 20}, {25, 25}, {-3, -3, 25, 25}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(PinnedStickerScaleGeometry::frameKeepingAnchor(c.anchor, c.old, c.size)),
                  describe(c.expected))
            << c.name;
}

TEST(PinnedStickerScaleGeometryTest, AShiftedFrameStaysInsideOrCoversTheBounds)
{
    const QRectF bounds(0, 0, 1000, 1000);
    struct Case {
        QRectF frame;
        QRectF expected;
    };
    const Case cases[] = {
        {{-50, 100, 300, 300}, {0, 100, 300, 300}},   {{900, 100, 300, 300}, {700, 100, 300, 300}},
        {{100, 0, 1200, 300}, {0, 0, 1200, 300}},     {{-300, 0, 1200, 300}, {-200, 0, 1200, 300}},
        {{100, -50.5, 300, 300}, {100, 0, 300, 300}}, {{100, 100, 300, 1200}, {100, 0, 300, 1200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(PinnedStickerScaleGeometry::frameShifted(bounds, c.frame)), describe(c.expected));
}

TEST(PinnedStickerViewportGeometryTest, AVirtualFrameShowsThroughItsPartOnScreen)
{
    EXPECT_FALSE(PinnedStickerViewportGeometry::isCropped({100, 100}, {99.5, 100}));
    EXPECT_TRUE(PinnedStickerViewportGeometry::isCropped({100, 100}, {99.4, 100}));
    EXPECT_TRUE(PinnedStickerViewportGeometry::isCropped({100, 100}, {100, 99.4}));

    EXPECT_EQ(PinnedStickerViewportGeometry::virtualFrameKeepingAnchor({50, 50}, {0, 0, 100, 100},
                                                                       {-100, -100}, 2, {600, 600}),
              QRectF(-250, -250, 600, 600));
    EXPECT_EQ(PinnedStickerViewportGeometry::virtualFrameKeepingAnchor({900, 900}, {0, 0, 100, 100},
                                                                       {-100.2, 0}, 1.5, {300, 300}),
              QRectF(-175, -25, 300, 300))
        << "an anchor outside the window zooms around its centre";

    const QRectF screen(0, 0, 1920, 1080);
    struct Case {
        const char* name;
        QRectF virtualFrame;
        std::optional<QRectF> screen;
        QRectF expected;
    };
    const Case cases[] = {
        {"within the limit", {-500, 100, 5000, 500}, screen, {-500, 100, 5000, 500}},
        {"cut to the screen", {-5000, 100, 20000, 500}, screen, {0, 100, 1920, 500}},
        {"no horizontal overlap", {3000, 100, 7000, 500}, screen, {3000, 100, 1, 500}},
        {"no overlap at all", {3000, 2000, 7000, 500}, screen, {3000, 2000, 1, 1}},
        {"no screen", {-5000, 100, 20000, 500}, std::nullopt, {-5000, 100, 20000, 500}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(PinnedStickerViewportGeometry::windowFrame(c.virtualFrame, c.screen, 6000)),
                  describe(c.expected))
            << c.name;
}

TEST(PinnedTextResizeHitTestersTest, ATextPinIsResizedFromItsSidesAndOneCorner)
{
    const QRectF view(0, 0, 200, 100);
    struct ScrollCase {
        QPointF point;
        bool flipped;
        std::optional<Edge> expected;
    };
    const ScrollCase scrollCases[] = {
        {{195, 5}, false, Edge::bottomRight}, {{197, 50}, false, Edge::right},
        {{194, 50}, false, std::nullopt},     {{5, 5}, false, Edge::left},
        {{100, 95}, false, Edge::top},        {{100, 5}, false, Edge::bottom},
        {{195, 95}, true, Edge::bottomRight}, {{5, 95}, true, Edge::left},
        {{100, 5}, true, Edge::top},          {{100, 95}, true, Edge::bottom},
        {{5, 5}, true, Edge::left},           {{201, 50}, true, std::nullopt},
        {{195, 5}, true, Edge::top},
    };
    for (const ScrollCase& c : scrollCases)
        EXPECT_EQ(describe(PinnedTextScrollResizeHitTester::edge(
                      view, c.point, c.flipped, PinnedTextScrollResizeMetrics::kStandardThreshold,
                      PinnedTextScrollResizeMetrics::kTrailingThreshold,
                      PinnedTextScrollResizeMetrics::kCornerThreshold)),
                  describe(c.expected))
            << c.point.x() << "," << c.point.y() << (c.flipped ? " flipped" : "");

    const QRectF window(100, 100, 200, 100);
    struct WindowCase {
        QPointF point;
        std::optional<Edge> expected;
    };
    const WindowCase windowCases[] = {
        {{97, 150}, Edge::left},    {{100, 100}, Edge::left},   {{304, 150}, Edge::right},
        {{150, 96}, Edge::top},     {{150, 204}, Edge::bottom}, {{305, 150}, std::nullopt},
        {{200, 150}, std::nullopt},
    };
    for (const WindowCase& c : windowCases)
        EXPECT_EQ(describe(PinnedTextResizeEdgeHitTester::edge(window, c.point, 4)), describe(c.expected))
            << c.point.x() << "," << c.point.y();
}

} // namespace tulvo::pin_geometry_testing
