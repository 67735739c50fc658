#include "annotation/ElementRotation.h"
#include "annotation/LeaderSupport.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo::annotation {
namespace element_rotation_test {

AnnotationElement turned(AnnotationKind kind, Geometry geometry, std::optional<double> rotation)
{
    AnnotationStyle style;
    style.rotation = rotation;
    return AnnotationElement{QUuid::createUuid(), std::move(kind), std::move(geometry), style};
}

void expectNear(Point actual, Point expected, const char* what, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

TEST(ElementRotationTest, WatermarksArrowsLinesAndHighlightersNeverTurn)
{
    const std::vector<std::pair<AnnotationKind, bool>> cases{
        {AnnotationKind::text(QStringLiteral("a")), true},
        {AnnotationKind::stepBadge(QStringLiteral("1")), true},
        {AnnotationKind::image(AnnotationImage(QUuid::createUuid(), QByteArray(), 1, 1)), true},
        {AnnotationKind::translatedText(TranslatedBlock{}), true},
        {AnnotationKind::rectangle(), true},
        {AnnotationKind::ellipse(), true},
        {AnnotationKind::freehand(), true},
        {AnnotationKind::mosaic(), true},
        {AnnotationKind::blur(), true},
        {AnnotationKind::magnifier(), true},
        {AnnotationKind::spotlight(), true},
        {AnnotationKind::watermark(QStringLiteral("w")), false},
        {AnnotationKind::arrow(), false},
        {AnnotationKind::line(), false},
        {AnnotationKind::highlighter(), false},
    };
    for (const auto& [kind, turns] : cases) {
        EXPECT_EQ(ElementRotation::supportsRotation(kind), turns) << static_cast<int>(kind.kind());
        const AnnotationElement element = turned(kind, Geometry::rect({0, 0, 10, 10}), 30);
        EXPECT_EQ(ElementRotation::degrees(element), turns ? 30 : 0) << static_cast<int>(kind.kind());
    }
}

TEST(ElementRotationTest, AnArrowKeepsItsBoxWhateverRotationItsStyleCarries)
{
    const AnnotationElement arrow = turned(AnnotationKind::arrow(), Geometry::segment({0, 0}, {100, 40}), 45);
    EXPECT_EQ(ElementRotation::degrees(arrow), 0);
    const Rect box(-5, -5, 110, 50);
    EXPECT_EQ(ElementRotation::worldBounds(box, arrow), box);
    EXPECT_EQ(ElementRotation::toWorld({100, 40}, arrow), (Point{100, 40}));
    EXPECT_EQ(ElementRotation::toLocal({100, 40}, arrow), (Point{100, 40}));
}

TEST(ElementRotationTest, AQuarterTurnAboutTheCentreMapsBothWays)
{
    const AnnotationElement square =
        turned(AnnotationKind::rectangle(), Geometry::rect({0, 0, 100, 100}), 90);
    EXPECT_EQ(ElementRotation::center(square), (Point{50, 50}));
    expectNear(ElementRotation::toWorld({60, 50}, square), {50, 60}, "toWorld");
    expectNear(ElementRotation::toLocal({50, 60}, square), {60, 50}, "toLocal");
    expectNear(ElementRotation::rotate({60, 50}, {50, 50}, -90), {50, 40}, "rotate back");
}

TEST(ElementRotationTest, ToLocalThenToWorldReturnsThePoint)
{
    const Point point{137.25, -41.5};
    for (const double degrees : {0.0, 1.0, 30.0, -45.0, 90.0, 179.9, 270.5, 1000.0}) {
        const AnnotationElement ellipse =
            turned(AnnotationKind::ellipse(), Geometry::rect({20, 30, 80, 50}), degrees);
        const Point local = ElementRotation::toLocal(point, ellipse);
        expectNear(ElementRotation::toWorld(local, ellipse), point, "round trip", 1e-9);
        if (degrees != 0) {
            EXPECT_NE(local, point) << degrees;
        }
    }
}

TEST(ElementRotationTest, NoTurnLeavesPointsExactlyAsTheyAre)
{
    const Point odd{0.1 + 0.2, 1e300};
    EXPECT_EQ(ElementRotation::rotate(odd, {3, 4}, 0), odd);
    const AnnotationElement unturned =
        turned(AnnotationKind::rectangle(), Geometry::rect({0, 0, 10, 10}), std::nullopt);
    EXPECT_EQ(ElementRotation::degrees(unturned), 0);
    EXPECT_EQ(ElementRotation::toWorld(odd, unturned), odd);
    EXPECT_EQ(ElementRotation::toLocal(odd, unturned), odd);
}

TEST(ElementRotationTest, WorldBoundsOfAQuarterTurnedBoxSwapItsSidesAboutTheSameCentre)
{
    const AnnotationElement box = turned(AnnotationKind::rectangle(), Geometry::rect({0, 0, 100, 50}), 90);
    const Rect bounds = ElementRotation::worldBounds(Rect(0, 0, 100, 50), box);
    EXPECT_NEAR(bounds.minX(), 25, 1e-9);
    EXPECT_NEAR(bounds.minY(), -25, 1e-9);
    EXPECT_NEAR(bounds.width(), 50, 1e-9);
    EXPECT_NEAR(bounds.height(), 100, 1e-9);
}

TEST(ElementRotationTest, ATextTurnsAboutTheCentreOfItsBodyNotItsAnchor)
{
    // Five em dashes are 100 × 24 at size 20.
    AnnotationElement text =
        turned(AnnotationKind::text(QString(5, QChar(0x2014))), Geometry::point({10, 20}), 180);
    text.style.fontSize = 20;
    EXPECT_EQ(ElementRotation::center(text), (Point{60, 32}));
    EXPECT_EQ(ElementRotation::center(text), LeaderSupport::center(text));
    // Half a turn sends the anchor to the body's far corner.
    expectNear(ElementRotation::toWorld({10, 20}, text), {110, 44}, "anchor");
}

TEST(ElementRotationTest, WorldCornersAreFourStartingAtTheMinimumCornerAndTurnAboutTheElement)
{
    const AnnotationElement still = turned(AnnotationKind::rectangle(), Geometry::rect({0, 0, 100, 100}), 0);
    const std::array<Point, 4> plain = ElementRotation::worldCorners(Rect(30, 40, -20, -10), still);
    EXPECT_EQ(plain, (std::array<Point, 4>{Point{10, 30}, Point{30, 30}, Point{30, 40}, Point{10, 40}}));

    // A handle box at the right edge of a quarter-turned square moves with the square to its bottom
    // edge: it turns about the square's centre (50, 50), not its own.
    const AnnotationElement square =
        turned(AnnotationKind::rectangle(), Geometry::rect({0, 0, 100, 100}), 90);
    const std::array<Point, 4> handle = ElementRotation::worldCorners(Rect(95, 45, 10, 10), square);
    expectNear(handle[0], {55, 95}, "minimum corner");
    expectNear(handle[1], {55, 105}, "(maxX, minY)");
    expectNear(handle[2], {45, 105}, "(maxX, maxY)");
    expectNear(handle[3], {45, 95}, "(minX, maxY)");
    const Rect bounds = ElementRotation::worldBounds(Rect(95, 45, 10, 10), square);
    EXPECT_NEAR(bounds.minX(), 45, 1e-9);
    EXPECT_NEAR(bounds.minY(), 95, 1e-9);
    EXPECT_NEAR(bounds.width(), 10, 1e-9);
    EXPECT_NEAR(bounds.height(), 10, 1e-9);
}

// The same number, bit for bit (any two numbers that are not one count as the same).
bool same(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) ||
           std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

TEST(ElementRotationTest, APathTurnsAboutItsBoundingBoxCentreToTheLastBit)
{
    // Paths whose coordinates mix scales, so uniting their box point by point rounds its far edges.
    std::vector<std::vector<Point>> paths{
        {},
        {{3, 4}},
        {{0.1, 0.7}, {0.7, 0.3}, {0.3, 0.1}, {-0.0, 0.0}},
        {{1e16, -3}, {0.5, 1e-300}, {-1e16 + 2, 7.25}, {1e16 + 4, 1}},
        {{std::nan(""), 2}, {5, 6}, {-7, 8}},
        {{1, 2}, {INFINITY, -INFINITY}, {3, 4}},
    };
    std::uint64_t state = 0x5eed;
    const auto next = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / static_cast<double>(1ULL << 53);
    };
    for (int i = 0; i < 200; ++i) {
        std::vector<Point> path;
        const double scale = std::pow(10.0, std::floor(next() * 12) - 4);
        for (int k = 0, count = 1 + static_cast<int>(next() * 60); k < count; ++k)
            path.push_back({(next() - 0.3) * scale, (next() - 0.6) * scale * 3});
        paths.push_back(std::move(path));
    }
    for (const std::vector<Point>& points : paths) {
        const AnnotationElement stroke = turned(AnnotationKind::freehand(), Geometry::path(points), 30);
        const Point expected = stroke.geometry.boundingBox().center();
        const Point actual = ElementRotation::center(stroke);
        EXPECT_TRUE(same(actual.x, expected.x) && same(actual.y, expected.y))
            << points.size() << " points: " << actual.x << ", " << actual.y << " against " << expected.x
            << ", " << expected.y;
    }
}

} // namespace element_rotation_test
} // namespace tulvo::annotation
