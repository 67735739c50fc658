#include "screenshotoverlay/FloatingToolbarPlacement.h"

#include "GeometryPrinting.h"

#include <gtest/gtest.h>

namespace tulvo::floating_toolbar_placement_test {

namespace placement = FloatingToolbarPlacement;

const QSizeF display(1000, 800);
const QSizeF bar(400, 40);

TEST(FloatingToolbarPlacement, TheBarStandsUnderTheRegionElseOverItElseInsideIt)
{
    struct Case {
        const char* what;
        QRectF region;
        placement::Placement expected;
    };
    const std::vector<Case> cases{
        {"room under the region", QRectF(300, 100, 400, 300), {QRectF(300, 410, 400, 40), false}},
        // 800 - (742 + 10) - 40 = 8: just fits.
        {"exactly enough room under it", QRectF(300, 100, 400, 642), {QRectF(300, 752, 400, 40), false}},
        // Its bottom edge 30 points above the display's bottom: no room under it.
        {"no room under it", QRectF(300, 200, 400, 570), {QRectF(300, 150, 400, 40), true}},
        {"no room under or over it", QRectF(300, 50, 400, 720), {QRectF(300, 714, 400, 40), false}},
        {"a region filling the display", QRectF(0, 0, 1000, 800), {QRectF(300, 744, 400, 40), false}},
        {"a region touching the left edge", QRectF(0, 100, 100, 100), {QRectF(8, 210, 400, 40), false}},
        {"a region touching the right edge", QRectF(950, 100, 50, 100), {QRectF(592, 210, 400, 40), false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placement::place(bar, display, c.region, std::nullopt), c.expected) << c.what;
}

TEST(FloatingToolbarPlacement, ABarWiderThanTheRoomKeepsItsRightMargin)
{
    const auto placed = placement::place(QSizeF(990, 40), display, QRectF(100, 100, 100, 100), std::nullopt);
    EXPECT_EQ(placed.frame.right(), 992);
}

TEST(FloatingToolbarPlacement, ADraggedBarStaysAtItsAnchorWithinTheMargins)
{
    struct Case {
        const char* what;
        QPointF anchor;
        QRectF expected;
    };
    const std::vector<Case> cases{
        {"in the open", QPointF(500, 300), QRectF(300, 300, 400, 40)},
        {"over the top edge", QPointF(500, -50), QRectF(300, 8, 400, 40)},
        {"under the bottom edge", QPointF(500, 790), QRectF(300, 752, 400, 40)},
        {"past the left edge", QPointF(50, 300), QRectF(8, 300, 400, 40)},
    };
    const QRectF region(300, 100, 400, 300);
    for (const Case& c : cases) {
        EXPECT_EQ(placement::manualFrame(bar, display, c.anchor), c.expected) << c.what;
        // A dragged bar never counts as over the region.
        EXPECT_EQ(placement::place(bar, display, region, c.anchor), (placement::Placement{c.expected, false})) << c.what;
    }
}

TEST(FloatingToolbarPlacement, ARegionChangeUnderADraggedBarSendsItBackToAutomaticPlacement)
{
    const QPointF anchor(500, 600); // the bar covers x 300 ... 700, y 600 ... 640
    EXPECT_TRUE(placement::dropsManualAnchor(bar, display, anchor, QRectF(100, 100, 400, 520)));
    EXPECT_FALSE(placement::dropsManualAnchor(bar, display, anchor, QRectF(100, 100, 400, 480)));
    EXPECT_FALSE(placement::dropsManualAnchor(bar, display, anchor, QRectF(720, 500, 100, 200)));
}

TEST(FloatingToolbarPlacement, ADragMovesTheAnchorWithThePointerFromWhereTheBarWas)
{
    placement::Drag drag;
    const QRectF frame(300, 410, 400, 40);
    // The first event comes with the distance already travelled: the bar stays under the pointer.
    EXPECT_EQ(drag.moved(QSizeF(5, -3), true, frame), QPointF(500, 410));
    // Later events carry the whole translation since the drag began; the frame moved meanwhile.
    EXPECT_EQ(drag.moved(QSizeF(45, -103), false, QRectF(300, 410, 400, 40)), QPointF(540, 310));
    EXPECT_TRUE(drag.isDragging());
    drag.end();
    EXPECT_FALSE(drag.isDragging());
    // A new drag starts from the bar's frame then.
    EXPECT_EQ(drag.moved(QSizeF(10, 10), false, QRectF(320, 300, 400, 40)), QPointF(520, 300));
}

} // namespace tulvo::floating_toolbar_placement_test
