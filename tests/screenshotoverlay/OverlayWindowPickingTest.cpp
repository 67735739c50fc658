#include "screenshotoverlay/OverlayWindowPicking.h"

#include "GeometryPrinting.h"
#include "OverlayStateFixture.h"

#include <gtest/gtest.h>

namespace tulvo::overlay_window_picking_test {

using overlay_testing::describedWindow;

// The overlay covers a display of 400 by 300 at (1000, 0).
OverlayWindowPicking picking(double scale = 1)
{
    return OverlayWindowPicking(PickableWindowList::Context{.overlayFrame = QRectF(1000, 0, 400, 300),
                                                            .ownPID = std::nullopt,
                                                            .ownPickableWindows = {},
                                                            .displays = {QRectF(1000, 0, 400, 300)}},
                                scale);
}

// A picture of `size` device pixels whose content lies `margin` pixels in from each edge.
TrimmedWindowImage trim(QSize size, int margin)
{
    return TrimmedWindowImage{.image = QImage(size - QSize(2 * margin, 2 * margin), QImage::Format_ARGB32),
                              .box = QRect(QPoint(margin, margin), size - QSize(2 * margin, 2 * margin))};
}

TEST(OverlayWindowPicking, TheFrontmostWindowUnderThePointerIsHovered)
{
    OverlayWindowPicking windows = picking();
    // 1 lies in front of 2 and overlaps it.
    windows.snapshot(
        {describedWindow(1, QRectF(1050, 50, 100, 100)), describedWindow(2, QRectF(1100, 100, 200, 150))});
    windows.hoverAt(QPointF(120, 120));
    EXPECT_EQ(windows.hoveredID(), 1u);
    EXPECT_EQ(windows.hoveredRect(), QRectF(50, 50, 100, 100));
    windows.hoverAt(QPointF(250, 200));
    EXPECT_EQ(windows.hoveredID(), 2u);
    windows.hoverAt(QPointF(10, 10));
    EXPECT_FALSE(windows.hoveredID());
    EXPECT_FALSE(windows.hoveredRect());

    EXPECT_EQ(
        windows.pick(2u),
        (WindowPick{
            .id = 2, .rect = QRectF(100, 100, 200, 150), .fullRect = QRectF(100, 100, 200, 150), .z = 1}));
    EXPECT_FALSE(windows.pick(3u));
    EXPECT_FALSE(windows.pick(std::nullopt));
}

TEST(OverlayWindowPicking, AHoveredWindowShrinksWithItsPictureAndOnlyOnce)
{
    OverlayWindowPicking windows = picking(2);
    windows.snapshot({describedWindow(1, QRectF(1050, 50, 100, 100))});
    windows.hoverAt(QPointF(55, 55));
    ASSERT_EQ(windows.hoveredID(), 1u);

    // Pictures come in device pixels: 200 by 200 with a margin of 10 is 5 logical pixels.
    windows.addImages({{1, QImage(200, 200, QImage::Format_ARGB32)}}, true);
    windows.addTrims({{1, trim(QSize(200, 200), 10)}});
    windows.tighten();
    windows.tighten();
    EXPECT_EQ(windows.windows().front().rect, QRectF(55, 55, 90, 90));
    EXPECT_EQ(windows.hoveredRect(), QRectF(55, 55, 90, 90));
}

TEST(OverlayWindowPicking, AnEarlierPictureStaysUnlessANewerOneMayReplaceIt)
{
    OverlayWindowPicking windows = picking();
    windows.addImages({{1, QImage(10, 10, QImage::Format_ARGB32)}}, true);
    windows.addImages({{1, QImage(20, 20, QImage::Format_ARGB32)}, {2, QImage(5, 5, QImage::Format_ARGB32)}},
                      false);
    EXPECT_EQ(windows.images().at(1).size(), QSize(10, 10));
    EXPECT_EQ(windows.images().at(2).size(), QSize(5, 5));
    windows.addImages({{1, QImage(20, 20, QImage::Format_ARGB32)}}, true);
    EXPECT_EQ(windows.images().at(1).size(), QSize(20, 20));
}

} // namespace tulvo::overlay_window_picking_test
