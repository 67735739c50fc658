#include "screenshotoverlay/LoupeGeometry.h"

#include "GeometryPrinting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tulvo::loupe_geometry_test {

namespace loupe = LoupeGeometry;

TEST(LoupeGeometry, TheStoredZoomBecomesTheNearestLevel)
{
    struct Case {
        std::optional<double> stored;
        double expected;
    };
    const std::vector<Case> cases{
        {std::nullopt, 8},
        {0, 8},
        {1, 8},
        {1.5, 8},
        {1.99, 8},
        {2, 2},
        {3, 4},
        {5, 4},
        {6, 8},
        {16, 16},
        {100, 32},
        {1e9, 32},
        {-4, 8},
        {std::numeric_limits<double>::quiet_NaN(), 8},
        {std::numeric_limits<double>::infinity(), 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loupe::initialZoom(c.stored), c.expected) << (c.stored ? *c.stored : -1);
}

TEST(LoupeGeometry, KeysStepOneLevelWithinTheLevels)
{
    loupe::ZoomStepper stepper(8);
    EXPECT_EQ(stepper.adjust(1), 16);
    EXPECT_EQ(stepper.adjust(1), 32);
    EXPECT_EQ(stepper.adjust(1), std::nullopt);
    EXPECT_EQ(stepper.zoom(), 32);
    EXPECT_EQ(stepper.adjust(-10), 2);
    EXPECT_EQ(stepper.adjust(-1), std::nullopt);
    EXPECT_EQ(stepper.zoom(), 2);
    EXPECT_EQ(stepper.adjust(0), std::nullopt);
    EXPECT_EQ(stepper.zoom(), 2);
}

TEST(LoupeGeometry, ScrollingGathersFractionsUntilAWholeStep)
{
    loupe::ZoomStepper stepper(8);
    EXPECT_EQ(stepper.adjust(0.4), std::nullopt);
    EXPECT_EQ(stepper.adjust(0.4), std::nullopt);
    EXPECT_EQ(stepper.adjust(0.4), 16);
    EXPECT_NEAR(stepper.pendingSteps(), 0.2, 1e-9);

    loupe::ZoomStepper down(8);
    EXPECT_EQ(down.adjust(-0.7), std::nullopt);
    EXPECT_EQ(down.adjust(-0.7), 4);
    EXPECT_NEAR(down.pendingSteps(), -0.4, 1e-9);
    // A fraction the other way first cancels what was gathered.
    EXPECT_EQ(down.adjust(0.9), std::nullopt);
    EXPECT_EQ(down.zoom(), 4);
}

TEST(LoupeGeometry, AZoomBetweenLevelsStepsFromTheNextLevelUp)
{
    loupe::ZoomStepper stepper(5);
    EXPECT_EQ(stepper.adjust(1), 16);
}

TEST(LoupeGeometry, TheLoupeSamplesAnOddSquareThatFillsItsCircle)
{
    struct Case {
        double zoom;
        double scale;
        int expected;
    };
    const std::vector<Case> cases{
        {8, 2, 29},
        {32, 1, 5},
        {2, 1, 55},
        {2, 2, 111},
        {16, 1, 7},
        {4, 1, 29},
        // The zoom drawn is a whole magnification within 2 ... 32.
        {7.6, 2, 29},
        {64, 1, 5},
        {1, 1, 55},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loupe::sampleCount(c.zoom, c.scale), c.expected) << c.zoom << " at " << c.scale;
}

TEST(LoupeGeometry, TheSampledSquareIsCentredOnThePointersPixelButStaysInThePicture)
{
    const QSize image(1000, 800);
    // Zoom 8 at scale 2: 29 pixels across, 14 each side of the middle.
    EXPECT_EQ(loupe::sampledPixels(QPointF(100.3, 50.7), 2, image, 8), QRect(186, 87, 29, 29));
    EXPECT_EQ(loupe::sampledPixels(QPointF(2, 3), 2, image, 8), QRect(0, 0, 29, 29));
    EXPECT_EQ(loupe::sampledPixels(QPointF(499.9, 399.9), 2, image, 8), QRect(971, 771, 29, 29));
    EXPECT_EQ(loupe::sampledPixels(QPointF(10, 10), 2, QSize(28, 800), 8), std::nullopt);
    EXPECT_EQ(loupe::sampledPixels(QPointF(10, 10), 2, QSize(29, 29), 8), QRect(0, 0, 29, 29));
}

TEST(LoupeGeometry, TheLoupeStandsUpRightThenUpLeftThenDownRightThenDownLeft)
{
    const QRectF display(0, 0, 1000, 800);
    const double side = loupe::diameter;
    struct Case {
        const char* what;
        QPointF pointer;
        std::optional<QRectF> avoiding;
        QRectF expected;
    };
    const std::vector<Case> cases{
        {"room everywhere", {500, 400}, std::nullopt, QRectF(522, 268, side, side)},
        {"near the right edge", {950, 400}, std::nullopt, QRectF(818, 268, side, side)},
        {"near the top", {500, 60}, std::nullopt, QRectF(522, 82, side, side)},
        {"near the top-right corner", {950, 30}, std::nullopt, QRectF(818, 52, side, side)},
        {"near the bottom-left corner", {30, 780}, std::nullopt, QRectF(52, 648, side, side)},
        {"a selection over the up-right square",
         {500, 400},
         QRectF(500, 250, 200, 150),
         QRectF(368, 268, side, side)},
        {"a selection over both upper squares",
         {500, 400},
         QRectF(300, 250, 400, 150),
         QRectF(522, 422, side, side)},
        {"a selection over the right-hand squares",
         {500, 400},
         QRectF(500, 250, 200, 300),
         QRectF(368, 268, side, side)},
        {"a selection over every square", {500, 400}, QRectF(0, 0, 1000, 800), QRectF(522, 268, side, side)},
        {"a selection touching the square's edge",
         {500, 400},
         QRectF(632, 268, 50, 50),
         QRectF(522, 268, side, side)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loupe::placement(c.pointer, side, display, c.avoiding), c.expected) << c.what;
}

TEST(LoupeGeometry, OnADisplayTooSmallForAnySquareTheFirstIsMovedIntoTheMargin)
{
    EXPECT_EQ(loupe::placement(QPointF(100, 100), 110, QRectF(0, 0, 200, 200), std::nullopt),
              QRectF(82, 8, 110, 110));
    // Smaller than the square itself: its far edges keep to the margin first.
    EXPECT_EQ(loupe::placement(QPointF(50, 50), 110, QRectF(0, 0, 100, 100), std::nullopt),
              QRectF(-18, -18, 110, 110));
}

TEST(LoupeGeometry, TheDrawnSquareLiesOnTheDeviceGridWithTheMiddlePixelAtTheCentre)
{
    // Zoom 8 at scale 2: 29 pixels of 4 logical pixels, 116 across.
    const QRectF loupeAtWholePixels(522, 268, 110, 110);
    EXPECT_EQ(loupe::drawnSquare(loupeAtWholePixels, 8, 2), QRectF(519, 265, 116, 116));

    const QRectF loupeOffGrid(522.2, 268.1, 110, 110);
    const QRectF drawn = loupe::drawnSquare(loupeOffGrid, 8, 2);
    EXPECT_EQ(drawn, QRectF(519, 265, 116, 116));
    // The middle of the 29 pixels is within half a device pixel of the loupe's centre.
    EXPECT_LE(std::abs(drawn.center().x() - loupeOffGrid.center().x()), 0.25);
    EXPECT_LE(std::abs(drawn.center().y() - loupeOffGrid.center().y()), 0.25);

    // Zoom 32 at scale 1: 5 pixels of 32.
    EXPECT_EQ(loupe::drawnSquare(QRectF(0, 0, 110, 110), 32, 1), QRectF(-25, -25, 160, 160));
}

TEST(LoupeGeometry, TheLabelShowsThePointersPixelAndTheMagnification)
{
    EXPECT_EQ(loupe::labelText(QPointF(100.6, 50.2), 2, 8), QStringLiteral("201, 100  \u00D78"));
    EXPECT_EQ(loupe::labelText(QPointF(0, 0), 1, 32), QStringLiteral("0, 0  \u00D732"));
}

TEST(LoupeGeometry, TheColourIsReadFromThePixelUnderThePoint)
{
    // A display of 1000 by 900 at scale 2.
    const QSize image(2000, 1800);
    struct Case {
        QPointF point;
        std::optional<QPoint> expected;
    };
    const std::vector<Case> cases{
        {{10.3, 20.7}, QPoint(20, 41)}, {{0, 0}, QPoint(0, 0)},    {{999.9, 899.9}, QPoint(1999, 1799)},
        {{1000, 20}, std::nullopt},     {{20, 900}, std::nullopt}, {{-0.1, 20}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loupe::pixelUnder(c.point, 2, image), c.expected) << c.point.x() << ", " << c.point.y();
}

} // namespace tulvo::loupe_geometry_test
