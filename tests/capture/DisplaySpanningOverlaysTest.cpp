#include "capture/DisplaySpanningOverlays.h"

#include "fakes/FakeDisplayCapturer.h"

#include <gtest/gtest.h>

namespace tulvo::display_spanning_overlays_test {

TEST(DisplaySpanningOverlays, AWindowSpansADisplayWhenNineTenthsAsWideAndHigh)
{
    const QRectF fullHD(0, 0, 1920, 1080);
    const QRectF small(1920, 0, 800, 600);
    struct Case {
        QRectF window;
        std::vector<QRectF> displays;
        bool spans;
    };
    const std::vector<Case> cases{
        {QRectF(60, 40, 1800, 1000), {fullHD}, true},
        {QRectF(0, 0, 1700, 1080), {fullHD}, false},
        {QRectF(0, 0, 1728, 972), {fullHD}, true},
        {QRectF(0, 0, 1727.9, 972), {fullHD}, false},
        {QRectF(0, 0, 1728, 971.9), {fullHD}, false},
        // Where the window lies does not count.
        {QRectF(-5000, 9000, 1800, 1000), {fullHD}, true},
        // Any one display is enough.
        {QRectF(0, 0, 720, 540), {fullHD, small}, true},
        {QRectF(0, 0, 720, 539), {fullHD, small}, false},
        {QRectF(0, 0, 1920, 1080), {}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplaySpanningOverlays::spans(c.window, c.displays), c.spans)
            << c.window.width() << "x" << c.window.height() << " on " << c.displays.size() << " displays";
    }
}

TEST(DisplaySpanningOverlays, ActiveDisplaysAreTheCapturersFramesInItsOrder)
{
    FakeDisplayCapturer capturer;
    EXPECT_TRUE(DisplaySpanningOverlays::activeDisplayBounds(capturer).empty());
    capturer.setScreens({CaptureScreen{.displayID = 2,
                                       .name = QStringLiteral("right"),
                                       .frame = QRect(1920, 0, 1280, 720),
                                       .pixelFrame = QRect(1920, 0, 2560, 1440),
                                       .scale = 2.0,
                                       .primary = false},
                         CaptureScreen{.displayID = 1,
                                       .name = QStringLiteral("left"),
                                       .frame = QRect(0, 0, 1920, 1080),
                                       .pixelFrame = QRect(0, 0, 1920, 1080),
                                       .scale = 1.0,
                                       .primary = true}});
    EXPECT_EQ(DisplaySpanningOverlays::activeDisplayBounds(capturer),
              (std::vector<QRectF>{QRectF(1920, 0, 1280, 720), QRectF(0, 0, 1920, 1080)}));
}

} // namespace tulvo::display_spanning_overlays_test
