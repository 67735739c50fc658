#include "screenshotoverlay/OverlayRegionSelection.h"

#include "GeometryPrinting.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulvo::overlay_region_selection_test {

// A display of 400 by 300 logical pixels.
constexpr QSizeF kBounds{400, 300};

TEST(OverlayRegionSelection, APixelRectangleIsCutToThePictureOrElseToTheDisplay)
{
    struct Case {
        const char* what;
        double scale;
        QRectF local;
        std::optional<QSize> picture;
        QRect pixels;
    };
    const std::vector<Case> cases{
        {"inside the picture", 2, QRectF(10, 20, 30, 40), QSize(800, 600), QRect(20, 40, 60, 80)},
        {"over the picture's edge", 2, QRectF(380, 290, 40, 40), QSize(800, 600), QRect(760, 580, 40, 20)},
        // A picture smaller than the display (a grab cut short) holds the rectangle to what exists.
        {"a smaller picture", 2, QRectF(380, 290, 40, 40), QSize(700, 500), QRect()},
        {"no picture: the display in device pixels", 1.5, QRectF(390.1, 0, 20, 10), std::nullopt,
         QRect(585, 0, 15, 15)},
        {"a drag drawn backwards", 1, QRectF(50, 60, -20, -30), QSize(400, 300), QRect(30, 30, 20, 30)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OverlayRegionSelection(kBounds, c.scale).pixelRect(c.local, c.picture), c.pixels) << c.what;
}

TEST(OverlayRegionSelection, ADragsPointSnapsOnlyWhileSnappingIsOnAndNothingEndedIt)
{
    struct Case {
        const char* what;
        bool snapping;
        bool nudged;
        bool shift;
        bool alt;
        bool snaps;
    };
    const std::vector<Case> cases{
        {"on", true, false, false, false, true},
        {"off by the setting", false, false, false, false, false},
        {"Shift draws a square", true, false, true, false, false},
        {"Alt draws from the centre", true, false, false, true, false},
        {"a nudge ended it", true, true, false, false, false},
    };
    for (const Case& c : cases) {
        OverlayRegionSelection region(kBounds, 1);
        region.begin(QPointF(10, 10), false, false, c.snapping);
        if (c.nudged) region.nudge(QPointF(1, 0));
        EXPECT_EQ(region.snapsNow(c.shift, c.alt), c.snaps) << c.what;
    }
}

TEST(OverlayRegionSelection, ANudgeStaysOnTheDisplayAndEndsSnappingUntilItStartsOver)
{
    OverlayRegionSelection region(kBounds, 1);
    EXPECT_FALSE(region.nudge(QPointF(1, 0))) << "no drag to nudge";

    region.begin(QPointF(100, 100), false, false, true);
    region.moveTo(QPointF(395, 150), false, false);
    EXPECT_EQ(region.nudge(QPointF(10, 0)), QPointF(400, 150));
    EXPECT_EQ(region.live(), QRectF(100, 100, 300, 50));
    EXPECT_FALSE(region.snapsNow(false, false));
    EXPECT_TRUE(region.snappingOn());

    region.restartSnapping(true);
    EXPECT_TRUE(region.snapsNow(false, false));
}

TEST(OverlayRegionSelection, TheDrawnRegionFollowsTheDragAndGoesWithIt)
{
    OverlayRegionSelection region(kBounds, 1);
    EXPECT_FALSE(region.live());
    region.begin(QPointF(10, 10), false, false, false);
    EXPECT_TRUE(region.isDragging());
    EXPECT_FALSE(region.live()) << "a click is no region";
    region.moveTo(QPointF(60, 30), true, false);
    EXPECT_EQ(region.live(), QRectF(10, 10, 50, 50)) << "Shift makes a square";
    region.moveTo(QPointF(60, 30), false, true);
    EXPECT_EQ(region.live(), QRectF(-40, -10, 100, 40).intersected(QRectF(QPointF(0, 0), kBounds)))
        << "Alt draws around the start, cut to the display";
    region.end();
    EXPECT_FALSE(region.isDragging());
    EXPECT_FALSE(region.live());
    region.moveTo(QPointF(90, 90), false, false);
    EXPECT_FALSE(region.live()) << "a move without a drag draws nothing";
}

} // namespace tulvo::overlay_region_selection_test
