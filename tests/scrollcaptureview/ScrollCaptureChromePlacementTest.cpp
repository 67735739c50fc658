#include "scrollcaptureview/ScrollCaptureChrome.h"
#include "scrollcaptureview/ScrollCaptureHUDPanel.h"
#include "scrollcaptureview/ScrollCapturePreviewPanel.h"

#include <gtest/gtest.h>

namespace tulvo {

namespace scroll_chrome_placement_test {

const QRectF kVisible(0, 30, 1280, 690);

std::ostream& operator<<(std::ostream& out, const QPointF& point)
{
    return out << "(" << point.x() << ", " << point.y() << ")";
}

} // namespace scroll_chrome_placement_test

using namespace scroll_chrome_placement_test;

TEST(ScrollCaptureHUDPlacementTest, BarGoesUnderTheRegionOrAboveItWithinTheMargins)
{
    struct Case {
        const char* name;
        QRectF region;
        QSizeF bar;
        QRectF visible;
        QPointF origin;
        // Tooltips beside the buttons rather than above them.
        bool beside;
    };
    const Case cases[] = {
        {"under, centred", {100, 100, 400, 300}, {300, 46}, kVisible, {150, 412}, true},
        // Bottom 20 + 46 points above the visible bottom: the bar fits exactly.
        {"just fits under", {100, 100, 400, 554}, {300, 46}, kVisible, {150, 666}, true},
        {"one point too low", {100, 100, 400, 555}, {300, 46}, kVisible, {150, 42}, false},
        {"above", {100, 300, 400, 380}, {300, 46}, kVisible, {150, 242}, false},
        // A region filling the visible height: inside the top of the visible area, over the region.
        {"whole height", {100, 30, 400, 690}, {300, 46}, kVisible, {150, 38}, false},
        {"narrow at the left edge", {0, 100, 40, 100}, {300, 46}, kVisible, {8, 212}, true},
        {"narrow at the right edge", {1260, 100, 20, 100}, {300, 46}, kVisible, {972, 212}, true},
        // Wider than the visible area: the right margin wins.
        {"bar wider than the screen",
         {0, 100, 200, 100},
         {300, 46},
         QRectF(0, 0, 250, 720),
         {-58, 212},
         true},
        {"second screen", {1500, 200, 300, 200}, {300, 46}, QRectF(1280, 0, 1920, 1080), {1500, 412}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF origin = ScrollCaptureHUDPanel::placement(c.bar, c.region, c.visible);
        EXPECT_EQ(origin, c.origin);
        // Tooltips above a bar under the region would cover the region.
        EXPECT_EQ(ScrollCaptureHUDPanel::tooltipPlacement(origin, c.region),
                  c.beside ? widgets::AnnotationTooltip::Placement::beside
                           : widgets::AnnotationTooltip::Placement::above);
    }
}

TEST(ScrollCapturePreviewPlacementTest, PreviewGoesBesideTheRegionWithinTheMargins)
{
    struct Case {
        const char* name;
        QRectF region;
        QRectF visible;
        QPointF origin;
        double height;
    };
    const Case cases[] = {
        // 100 points high: a 200-point preview centred on the region's middle.
        {"right of a short region", {100, 300, 400, 100}, kVisible, {512, 250}, 200},
        {"right edge: left side", {900, 100, 380, 300}, kVisible, {688, 100}, 300},
        // No room on either side: pushed inside the visible area, over the region.
        {"no room either side", {50, 100, 1180, 300}, kVisible, {8, 100}, 300},
        // Taller than the visible area: 24 points shorter than it, kept inside the margins.
        {"taller than the screen", {100, 0, 400, 900}, kVisible, {512, 46}, 666},
        {"near the top", {100, 40, 400, 60}, kVisible, {512, 38}, 200},
        {"near the bottom", {100, 680, 400, 30}, kVisible, {512, 512}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double height = ScrollCapturePreviewPanel::height(c.region, c.visible);
        EXPECT_DOUBLE_EQ(height, c.height);
        EXPECT_EQ(ScrollCapturePreviewPanel::placement({200, height}, c.region, c.visible), c.origin);
    }
}

TEST(ScrollCaptureChromeTest, WindowsArePlacedOnTheFirstScreenTheRegionMeets)
{
    const std::vector<ScrollChromeScreen> screens = {
        {QRectF(0, 0, 1280, 720), QRectF(0, 30, 1280, 690)},
        {QRectF(1280, 0, 1920, 1080), QRectF(1280, 0, 1920, 1040)},
    };
    EXPECT_EQ(ScrollCaptureChrome::visibleFrame({100, 100, 50, 50}, screens), screens[0].available);
    EXPECT_EQ(ScrollCaptureChrome::visibleFrame({1500, 100, 50, 50}, screens), screens[1].available);
    // Across both: the first in the list.
    EXPECT_EQ(ScrollCaptureChrome::visibleFrame({1200, 100, 200, 50}, screens), screens[0].available);
    // Outside every screen: the region itself.
    EXPECT_EQ(ScrollCaptureChrome::visibleFrame({-500, -500, 100, 100}, screens),
              QRectF(-500, -500, 100, 100));
    EXPECT_EQ(ScrollCaptureChrome::visibleFrame({10, 10, 100, 100}, {}), QRectF(10, 10, 100, 100));
}

} // namespace tulvo
