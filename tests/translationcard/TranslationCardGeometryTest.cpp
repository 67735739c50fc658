#include "translationcard/TranslationCardGeometry.h"
#include "translationcard/TranslationCardTextSize.h"

#include <gtest/gtest.h>

using namespace tulvo;
namespace geometry = tulvo::TranslationCardGeometry;
namespace textsize = tulvo::TranslationCardTextSize;

namespace card_geometry_test {

const QRectF kVisible{0, 0, 1440, 875};
const QSizeF kCard{480, 280};

QRectF cardAt(QPointF origin, QSizeF size = kCard)
{
    return {origin, size};
}

} // namespace card_geometry_test

using namespace card_geometry_test;

TEST(TranslationCardGeometry, TopRightCascadesDownThenStartsNewColumnToTheLeft)
{
    EXPECT_EQ(geometry::topRight(kCard, kVisible, {}), QPointF(952, 587));
    EXPECT_EQ(geometry::topRight(kCard, kVisible, {cardAt({952, 587})}), QPointF(952, 561));

    // A tall card fits seven places in a column (167, 141, ..., 11); the eighth starts a column
    // 480 + 12 to the left, back at the top.
    const QSizeF tall{480, 700};
    std::vector<QRectF> column;
    for (double y = 167; y >= 8; y -= 26)
        column.push_back(cardAt({952, y}, tall));
    ASSERT_EQ(column.size(), 7u);
    EXPECT_EQ(geometry::topRight(tall, kVisible, column), QPointF(952 - 492, 167));
}

TEST(TranslationCardGeometry, OccupationIsJudgedByBottomLeftCornersWithinTheGap)
{
    struct Case {
        const char* name;
        QRectF occupied;
        QPointF expected;
    };
    const Case cases[] = {
        {"12 apart in x is free", cardAt({952 + 12, 587}), {952, 587}},
        {"11.9 apart in x is taken", cardAt({952 + 11.9, 587}), {952, 561}},
        {"11.9 apart in y is taken", cardAt({952, 587 - 11.9}), {952, 561}},
        // Same top-right corner, another height: its bottom-left corner lies elsewhere.
        {"other height at the same corner", cardAt({952, 487}, {480, 380}), {952, 587}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(geometry::topRight(kCard, kVisible, {c.occupied}), c.expected) << c.name;
}

TEST(TranslationCardGeometry, TopRightGivesUpAfterTwelveMovesAndPinsTheLeftEdge)
{
    std::vector<QRectF> places;
    for (int i = 0; i < 13; ++i)
        places.push_back(cardAt({952, 587.0 - 26 * i}));
    // A tall screen, so the cascade never wraps: the 14th card stops on the 13th place.
    const QRectF tall{0, -1000, 1440, 1875};
    EXPECT_EQ(geometry::topRight(kCard, tall, places), QPointF(952, 587 - 26 * 12));

    // A second column would start left of the screen: pinned at the left inset.
    const QRectF narrow{0, 0, 700, 875};
    const QSizeF tallCard{480, 700};
    std::vector<QRectF> firstColumn;
    for (double y = 167; y >= 8; y -= 26)
        firstColumn.push_back(cardAt({212, y}, tallCard));
    EXPECT_EQ(geometry::topRight(tallCard, narrow, firstColumn), QPointF(8, 167));
}

TEST(TranslationCardGeometry, ResizeKeepsTopLeftAndStaysWithinMinimumAndLimit)
{
    const QRectF start{100, 300, 480, 280};
    const QSizeF minimum{320, 180};
    const QSizeF limit{1440, 875};
    EXPECT_EQ(geometry::resized(start, {-1000, 1000}, minimum, limit), QRectF(100, 400, 320, 180));
    EXPECT_EQ(geometry::resized(start, {2000, -2000}, minimum, limit), QRectF(100, 580 - 875, 1440, 875));
    EXPECT_EQ(geometry::resized(start, {20, -20}, minimum, limit), QRectF(100, 280, 500, 300));
    // A limit below the minimum: the minimum wins.
    EXPECT_EQ(geometry::resized(start, {500, -500}, minimum, {100, 100}), QRectF(100, 400, 320, 180));
}

TEST(TranslationCardGeometry, HeightRules)
{
    EXPECT_EQ(geometry::stackedHeight(500, 36, 180, 400, std::nullopt), 400);
    EXPECT_EQ(geometry::stackedHeight(500, 36, 180, 400, 300), 300);
    EXPECT_EQ(geometry::stackedHeight(50, 36, 180, 400, std::nullopt), 180);
    EXPECT_FALSE(geometry::scrolls(365, 36, 400));
    EXPECT_TRUE(geometry::scrolls(366, 36, 400));
    EXPECT_EQ(geometry::keepingTop({10, 100, 480, 280}, 180), QRectF(10, 200, 480, 180));
}

TEST(TranslationCardGeometry, ConstrainedMovesInsideAndShrinksToTheVisibleArea)
{
    EXPECT_EQ(geometry::constrained({1200, 700, 480, 280}, kVisible), QRectF(960, 595, 480, 280));
    EXPECT_EQ(geometry::constrained({-50, -30, 480, 280}, kVisible), QRectF(0, 0, 480, 280));
    EXPECT_EQ(geometry::constrained({10, 10, 2000, 1000}, kVisible), QRectF(0, 0, 1440, 875));
    EXPECT_EQ(geometry::constrained({100, 100, 480, 280}, kVisible), QRectF(100, 100, 480, 280));
}

TEST(TranslationCardGeometry, ConvertsBetweenYUpAndQtCoordinatesAtOneSeam)
{
    // Primary screen 1440 x 900 at Qt's origin; a second screen above-left of it.
    const QRectF primary{0, 0, 1440, 900};
    // The y-up top-right card (952, 587) of 480 x 280 sits 900 - 587 - 280 = 33 below Qt's top.
    EXPECT_EQ(geometry::toYDown({952, 587, 480, 280}, primary), QRectF(952, 33, 480, 280));
    EXPECT_EQ(geometry::toYUp({952, 33, 480, 280}, primary), QRectF(952, 587, 480, 280));
    const QRectF upper{-800, -600, 800, 600};
    EXPECT_EQ(geometry::toYUp(upper, primary), QRectF(-800, 900, 800, 600));
    EXPECT_EQ(geometry::toYDown(geometry::toYUp(upper, primary), primary), upper);
    EXPECT_EQ(geometry::pointToYUp({10, 0}, primary), QPointF(10, 900));
}

TEST(TranslationCardTextSize, ClampsRoundsAndSteps)
{
    struct Case {
        double size;
        double expected;
    };
    for (const Case& c : {Case{8.4, 9}, Case{13.5, 14}, Case{31, 30}, Case{12.49, 12}})
        EXPECT_EQ(textsize::clamped(c.size), c.expected) << c.size;
    EXPECT_EQ(textsize::stepped(30, +1), 30);
    EXPECT_EQ(textsize::stepped(13, -1), 12);
    EXPECT_EQ(textsize::stepped(9, -1), 9);
    EXPECT_EQ(textsize::magnified(13, 0.1), 14);
    EXPECT_EQ(textsize::magnified(13, -0.5), 9);
    EXPECT_EQ(textsize::defaultSize, 13);
}

TEST(TranslationCardTextSize, ScrollStepsCarryTheRemainderWithItsDirection)
{
    EXPECT_EQ(textsize::scrollSteps(4, 3), (textsize::ScrollSteps{1, 1}));
    EXPECT_EQ(textsize::scrollSteps(0, -7), (textsize::ScrollSteps{-1, -1}));
    EXPECT_EQ(textsize::scrollSteps(2, 3), (textsize::ScrollSteps{0, 5}));
    // Absurd distances change nothing.
    EXPECT_EQ(textsize::scrollSteps(0, 1e300), (textsize::ScrollSteps{0, 0}));
}

TEST(TranslationCardTextSize, SlowPinchAccumulatesItsFraction)
{
    textsize::PinchZoom pinch;
    double size = 13;
    // Twenty events of 1 % each: rounded one by one they would never leave 13.
    for (int i = 0; i < 20; ++i)
        size = pinch.apply(size, 0.01);
    EXPECT_EQ(size, 16); // 13 * 1.01^20 = 15.86
    for (int i = 0; i < 200; ++i)
        size = pinch.apply(size, 0.01);
    EXPECT_EQ(size, 30);
    // The exact size stays at the bound, so pinching back moves at once.
    size = pinch.apply(size, -0.05);
    EXPECT_EQ(size, 29); // 28.5 rounds away from zero

    // A size changed by a key since the last event starts the pinch afresh.
    EXPECT_EQ(pinch.apply(13, 0.1), 14);
}
