#include "platform/DisplayCapturing.h"

#include "fakes/FakeDisplayCapturer.h"

#include <gtest/gtest.h>

namespace tulvo::display_capturing_test {

CaptureScreen screen(std::uint32_t id, QRect pixels, bool primary = false, double scale = 1.0)
{
    const QRect frame(pixels.topLeft(), pixels.size() / scale);
    return CaptureScreen{.displayID = id,
                         .name = QStringLiteral("D%1").arg(id),
                         .frame = frame,
                         .pixelFrame = pixels,
                         .scale = scale,
                         .primary = primary};
}

QImage filled(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(DisplayCapturing, ThePointerPicksItsDisplayElseThePrimaryElseTheFirst)
{
    const auto left = screen(1, QRect(0, 0, 1000, 800));
    const auto right = screen(2, QRect(1000, 0, 1000, 800), true);
    struct Case {
        const char* what;
        std::vector<CaptureScreen> screens;
        std::optional<QPoint> pointer;
        std::optional<std::uint32_t> expected;
    };
    const std::vector<Case> cases{
        {"on the left display", {left, right}, QPoint(10, 10), 1},
        {"on the last pixel column of the left display", {left, right}, QPoint(999, 799), 1},
        {"on the first pixel column of the right display", {left, right}, QPoint(1000, 0), 2},
        {"below every display: the primary", {left, right}, QPoint(10, 900), 2},
        {"no pointer: the primary", {left, right}, std::nullopt, 2},
        {"the primary listed first", {right, left}, QPoint(-5, -5), 2},
        {"no primary among them: the first",
         {screen(3, QRect(0, 0, 10, 10)), screen(4, QRect(10, 0, 10, 10))},
         QPoint(50, 50),
         3},
        {"no displays", {}, QPoint(10, 10), std::nullopt},
    };
    for (const Case& c : cases) {
        const auto picked = screenUnder(c.screens, c.pointer);
        EXPECT_EQ(picked ? std::optional(picked->displayID) : std::nullopt, c.expected) << c.what;
    }
}

TEST(DisplayCapturing, TheScaleComesFromTheImageUnlessTheFrameHasNoWidth)
{
    const auto retina = screen(1, QRect(0, 0, 3024, 1964), false, 2.0);
    EXPECT_EQ(capturedDisplay(filled({3024, 1964}, 0xff000000), retina).scale, 2.0);
    // An image narrower than the display shows its own scale, not the display's.
    EXPECT_EQ(capturedDisplay(filled({1512, 982}, 0xff000000), retina).scale, 1.0);
    auto flat = retina;
    flat.frame.setWidth(0);
    EXPECT_EQ(capturedDisplay(filled({3024, 1964}, 0xff000000), flat).scale, 2.0);
}

TEST(DisplayCapturing, TheGrabLineNamesEachDisplayWithItsWholeMilliseconds)
{
    const std::vector<CaptureScreen> targets{screen(69733248, QRect(0, 0, 10, 10)),
                                             screen(7, QRect(10, 0, 10, 10)),
                                             screen(0, QRect(20, 0, 10, 10))};
    std::vector<DisplayGrab> grabs(3);
    grabs[0] = {capturedDisplay(filled({10, 10}, 0xff000000), targets[0]), 12.99};
    grabs[1] = {std::nullopt, 3.2};
    grabs[2] = {capturedDisplay(filled({10, 10}, 0xff000000), targets[2]), 0.4};
    EXPECT_EQ(displayGrabLine(targets, grabs),
              QStringLiteral("display grab: 69733248=12ms 7=3ms(failed) 0=0ms"));
}

TEST(DisplayCapturing, AllScreensKeepsTheGrabbedDisplaysInTheirOrder)
{
    FakeDisplayCapturer capturer;
    const auto a = screen(1, QRect(0, 0, 100, 100));
    const auto b = screen(2, QRect(100, 0, 100, 100), true);
    const auto c = screen(3, QRect(200, 0, 100, 100));
    capturer.setScreens({a, b, c});
    capturer.setImage(1, filled({100, 100}, 0xffff0000));
    capturer.setImage(3, filled({100, 100}, 0xff0000ff));

    const auto captures = capturer.captureAllScreens();
    ASSERT_EQ(captures.size(), 2u);
    EXPECT_EQ(captures[0].screen, a);
    EXPECT_EQ(captures[0].image.pixel(0, 0), 0xffff0000);
    EXPECT_EQ(captures[1].screen, c);
    EXPECT_EQ(captures[1].image.pixel(0, 0), 0xff0000ff);
    // All displays in one grab, so one timing line.
    EXPECT_EQ(capturer.grabCalls(), 1);
    EXPECT_EQ(capturer.logLines(),
              std::vector<QString>{QStringLiteral("display grab: 1=0ms 2=0ms(failed) 3=0ms")});

    // The pointer on no display: the primary one, which fails here.
    capturer.setPointer(QPoint(-1, -1));
    EXPECT_FALSE(capturer.captureScreenUnderCursor());
    capturer.setPointer(QPoint(250, 50));
    const auto under = capturer.captureScreenUnderCursor();
    ASSERT_TRUE(under);
    EXPECT_EQ(under->screen, c);
}

TEST(DisplayCapturing, WithoutDisplaysNothingIsGrabbed)
{
    FakeDisplayCapturer capturer;
    capturer.setPointer(QPoint(10, 10));
    EXPECT_TRUE(capturer.captureAllScreens().empty());
    EXPECT_FALSE(capturer.captureScreenUnderCursor());
    EXPECT_EQ(capturer.grabCalls(), 0);
}

} // namespace tulvo::display_capturing_test
