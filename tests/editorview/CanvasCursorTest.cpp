// The cursors the canvas draws itself: their angle steps, sizes, hot spots, look and reuse.

#include "CanvasTestSupport.h"

#include "widgets/CanvasCursors.h"

namespace tulvo::canvas_testing {

using widgets::CanvasCursors;

class CanvasCursorTest : public CanvasFixture {
protected:
    static qint64 identity(const QCursor& cursor) { return cursor.pixmap().cacheKey(); }

    widgets::CanvasCursors cursors;
};

TEST_F(CanvasCursorTest, AnglesAreTakenInFifteenDegreeSteps)
{
    const struct {
        double degrees;
        int key180;
        int key360;
    } cases[] = {
        {0, 0, 0},   {7, 0, 0},       {7.5, 15, 15}, {8, 15, 15},   {-7.5, 165, 345}, {-8, 165, 345},
        {360, 0, 0}, {-15, 165, 345}, {185, 0, 180}, {720.4, 0, 0}, {-180, 0, 180},   {135, 135, 135},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(widgets::CanvasCursors::angleKey180(c.degrees), c.key180) << c.degrees;
        EXPECT_EQ(widgets::CanvasCursors::angleKey360(c.degrees), c.key360) << c.degrees;
    }
    EXPECT_EQ(widgets::CanvasCursors::angleKey360(std::nan("")), 0);
}

TEST_F(CanvasCursorTest, ResizeArrowsFollowTheElementsTurnAndAreMadeOncePerStep)
{
    const Handle topLeft = Handle::rect(RectHandle::topLeft);
    const auto atZero = cursors.resizeCursor(topLeft, 0);
    const auto atSeven = cursors.resizeCursor(topLeft, 7);
    const auto atEight = cursors.resizeCursor(topLeft, 8);
    ASSERT_TRUE(atZero && atSeven && atEight);
    EXPECT_EQ(identity(*atZero), identity(*atSeven));
    EXPECT_NE(identity(*atZero), identity(*atEight));
    // The bottom-right handle shares the top-left's diagonal; a right handle turned by 90 degrees is
    // the top handle's vertical arrow.
    EXPECT_EQ(identity(*cursors.resizeCursor(Handle::rect(RectHandle::bottomRight), 0)), identity(*atZero));
    EXPECT_EQ(identity(*cursors.resizeCursor(Handle::rect(RectHandle::right), 90)),
              identity(*cursors.resizeCursor(Handle::rect(RectHandle::top), 0)));
    EXPECT_EQ(atZero->pixmap().size(), QSize(26, 26));
    EXPECT_EQ(atZero->hotSpot(), QPoint(13, 13));

    for (const Handle other : {Handle::segmentStart(), Handle::cornerRadius(), Handle::midPoint(0),
                               Handle::lensPan(), Handle::watermarkDial()})
        EXPECT_FALSE(cursors.resizeCursor(other, 0).has_value());
}

TEST_F(CanvasCursorTest, AResizeArrowIsAWhiteCoreOverADarkOutlineAlongItsAngle)
{
    const QImage horizontal = cursors.resizeCursor(Handle::rect(RectHandle::right), 0)->pixmap().toImage();
    const QImage vertical = cursors.resizeCursor(Handle::rect(RectHandle::top), 0)->pixmap().toImage();
    // The shaft's middle is white; just beside the core the outline is dark; far off is empty.
    EXPECT_EQ(QColor(horizontal.pixel(13, 13)).lightness(), 255);
    EXPECT_LT(QColor(horizontal.pixel(13, 11)).lightness(), 80);
    EXPECT_GT(qAlpha(horizontal.pixel(13, 11)), 100);
    EXPECT_EQ(qAlpha(horizontal.pixel(13, 3)), 0);
    EXPECT_EQ(qAlpha(horizontal.pixel(20, 5)), 0);
    EXPECT_GT(qAlpha(vertical.pixel(13, 5)), 200);
    EXPECT_EQ(qAlpha(vertical.pixel(5, 13)), 0);
}

TEST_F(CanvasCursorTest, TheCornerRadiusGlyphTurnsWithTheElement)
{
    const qint64 upright = identity(cursors.cornerRadiusCursor());
    for (const double degrees : {0.0, 360.0, 5.0})
        EXPECT_EQ(identity(cursors.cornerRadiusCursor(degrees)), upright);
    const QCursor turned = cursors.cornerRadiusCursor(-15);
    EXPECT_NE(identity(turned), upright);
    EXPECT_EQ(identity(cursors.cornerRadiusCursor(345)), identity(turned));
    // The upright glyph is a rounded top-left corner: legs along the top and down the left.
    const QImage glyph = cursors.cornerRadiusCursor().pixmap().toImage();
    EXPECT_GT(qAlpha(glyph.pixel(17, 8)), 200) << "the top leg";
    EXPECT_GT(qAlpha(glyph.pixel(8, 17)), 200) << "the left leg";
    EXPECT_EQ(qAlpha(glyph.pixel(18, 18)), 0) << "the open corner";
}

TEST_F(CanvasCursorTest, BrushCirclesAreWholePointsWithinFourToNinetySixAndIgnoreAlpha)
{
    const struct {
        double diameter;
        int side;
    } cases[] = {{2, 10}, {3.4, 10}, {12.5, 19}, {96, 102}, {200, 102}};
    for (const auto& c : cases) {
        const QCursor brush = cursors.brushCursor(c.diameter, colors::red);
        EXPECT_EQ(brush.pixmap().size(), QSize(c.side, c.side)) << c.diameter;
        EXPECT_EQ(brush.hotSpot(), QPoint(c.side / 2, c.side / 2)) << c.diameter;
    }
    EXPECT_EQ(identity(cursors.brushCursor(20, colors::red)),
              identity(cursors.brushCursor(20, colors::red.withAlpha(0.3))));
    EXPECT_NE(identity(cursors.brushCursor(20, colors::red)),
              identity(cursors.brushCursor(20, colors::blue)));
    EXPECT_NE(identity(cursors.brushCursor(20, colors::red)), identity(cursors.brushCursor(21, colors::red)));
    // The ring is drawn in the stroke's colour, and its inside is empty.
    const QImage ring = cursors.brushCursor(40, colors::blue).pixmap().toImage();
    const QColor onRing = ring.pixelColor(3, 23);
    EXPECT_GT(onRing.blue(), 150);
    EXPECT_EQ(qAlpha(ring.pixel(23, 23)), 0);
}

TEST_F(CanvasCursorTest, BadgePreviewsAreSixteenToOneHundredTwentyEightAcrossAndShowTheFirstLine)
{
    EXPECT_EQ(cursors.badgeCursor(QStringLiteral("1"), colors::red, 10).pixmap().size(), QSize(16, 16));
    EXPECT_EQ(cursors.badgeCursor(QStringLiteral("1"), colors::red, 300).pixmap().size(), QSize(128, 128));
    const QCursor badge = cursors.badgeCursor(QStringLiteral("7"), colors::blue, 60);
    EXPECT_EQ(badge.hotSpot(), QPoint(30, 30));
    EXPECT_EQ(identity(cursors.badgeCursor(QStringLiteral("7"), colors::blue, 60.2)), identity(badge));
    EXPECT_NE(identity(cursors.badgeCursor(QStringLiteral("8"), colors::blue, 60)), identity(badge));
    const QImage twoLines = cursors.badgeCursor(QStringLiteral("A\nB"), colors::blue, 60).pixmap().toImage();
    const QImage firstLine = cursors.badgeCursor(QStringLiteral("A"), colors::blue, 60).pixmap().toImage();
    EXPECT_EQ(twoLines, firstLine);
    // A disc of the colour with a white rim.
    EXPECT_GT(QColor(firstLine.pixel(10, 30)).blue(), 200);
    EXPECT_EQ(QColor(firstLine.pixel(10, 30)).red(), 0);
}

TEST_F(CanvasCursorTest, RotationArrowsAreMadeOncePerStepAndPointOutward)
{
    EXPECT_EQ(identity(cursors.rotationCursor(45)), identity(cursors.rotationCursor(50)));
    EXPECT_EQ(identity(cursors.rotationCursor(-45)), identity(cursors.rotationCursor(315)));
    EXPECT_NE(identity(cursors.rotationCursor(45)), identity(cursors.rotationCursor(315)));
    const QCursor right = cursors.rotationCursor(0);
    EXPECT_EQ(right.pixmap().size(), QSize(28, 28));
    EXPECT_EQ(right.hotSpot(), QPoint(14, 14));
    // The arc bulges to the right of the centre at angle 0, to the top at 90.
    const QImage towardsRight = right.pixmap().toImage();
    EXPECT_GT(qAlpha(towardsRight.pixel(20, 14)), 200);
    EXPECT_EQ(qAlpha(towardsRight.pixel(8, 14)), 0);
    const QImage towardsTop = cursors.rotationCursor(90).pixmap().toImage();
    EXPECT_GT(qAlpha(towardsTop.pixel(14, 8)), 200);
    EXPECT_EQ(qAlpha(towardsTop.pixel(14, 20)), 0);
}

TEST_F(CanvasCursorTest, TheMarqueeAndPointCursorsKeepTheirPointersHotSpot)
{
    const QCursor marquee = cursors.marqueeCursor();
    EXPECT_EQ(marquee.pixmap().size(), QSize(23 + 14, 23 + 12));
    EXPECT_EQ(marquee.hotSpot(), QPoint(11, 11));
    EXPECT_EQ(identity(cursors.marqueeCursor()), identity(marquee));
    const QCursor add = cursors.pointAddCursor();
    const QCursor remove = cursors.pointDeleteCursor();
    EXPECT_EQ(add.hotSpot(), QPoint(1, 1));
    EXPECT_EQ(add.pixmap().size(), QSize(22, 25));
    EXPECT_NE(add.pixmap().toImage(), remove.pixmap().toImage());
    // Only the plus has the vertical bar above the badge's centre.
    const QPoint badgeCentre(9 + 6, 12 + 6);
    EXPECT_LT(QColor(add.pixmap().toImage().pixel(badgeCentre + QPoint(0, -2))).lightness(), 100);
    EXPECT_GT(QColor(remove.pixmap().toImage().pixel(badgeCentre + QPoint(0, -2))).lightness(), 200);
}

} // namespace tulvo::canvas_testing
