#include "recordingtargets/RecordingTarget.h"

#include "fakes/FakeDisplayCapturer.h"
#include "fakes/FakeWindowListing.h"
#include "platform/DisplayCapturing.h"

#include <gtest/gtest.h>

namespace tulvo::testing {

namespace recording_target_test {

// A display whose logical frame is `frame` at `scale` (its device-pixel frame keeps the origin).
CaptureScreen screen(std::uint32_t id, QRect frame, double scale = 1, bool primary = false)
{
    const QSize pixels(int(frame.width() * scale), int(frame.height() * scale));
    return {.displayID = id,
            .name = QStringLiteral("OUT-%1").arg(id),
            .frame = frame,
            .pixelFrame = QRect(frame.topLeft(), pixels),
            .scale = scale,
            .primary = primary};
}

// A window of the window list with only its number and bounds.
WindowDescription listed(std::int64_t number, std::optional<QRectF> bounds)
{
    WindowDescription window;
    window.number = number;
    window.bounds = bounds;
    return window;
}

} // namespace recording_target_test

using recording_target_test::listed;
using recording_target_test::screen;

// Two displays side by side: the primary one (id 7, 1440 x 900) and a second one (id 9, 1920 x
// 1080) to its right, 100 pixels lower.
class RecordingTargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        displays.setScreens(
            {screen(7, QRect(0, 0, 1440, 900), 1, true), screen(9, QRect(1440, 100, 1920, 1080))});
    }

    FakeDisplayCapturer displays;
};

TEST_F(RecordingTargetTest, DisplayUnderCursorIsRecordedWhole)
{
    const struct {
        std::optional<QPoint> pointer;
        std::uint32_t id;
        QRectF frame;
    } cases[] = {
        {QPoint(2000, 500), 9, QRectF(1440, 100, 1920, 1080)},
        {QPoint(1439, 0), 7, QRectF(0, 0, 1440, 900)},
        {QPoint(1440, 100), 9, QRectF(1440, 100, 1920, 1080)}, // the shared edge is the right display's
        // Nowhere, or not known: the primary display.
        {QPoint(1000, 1000), 7, QRectF(0, 0, 1440, 900)},
        {std::nullopt, 7, QRectF(0, 0, 1440, 900)},
    };
    for (const auto& row : cases) {
        displays.setPointer(row.pointer);
        const auto target = RecordingTarget::displayUnderCursor(displays);
        ASSERT_TRUE(target);
        EXPECT_EQ(target->value(),
                  RecordingTarget::Case(RecordingTarget::Display{
                      .id = row.id, .scale = 1, .sourceRect = std::nullopt, .screenRect = row.frame}));
        EXPECT_FALSE(target->isMovableRegion());
    }

    displays.setScreens({});
    EXPECT_FALSE(RecordingTarget::displayUnderCursor(displays));
}

TEST_F(RecordingTargetTest, ARegionIsMadeIntegralAndRelativeToItsDisplay)
{
    const auto target = RecordingTarget::region(QRectF(10.4, 20.6, 100.2, 50.1), displays);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->value(),
              RecordingTarget::Case(RecordingTarget::Display{.id = 7,
                                                             .scale = 1,
                                                             .sourceRect = QRectF(10, 20, 101, 51),
                                                             .screenRect = QRectF(10, 20, 101, 51)}));
    EXPECT_TRUE(target->isMovableRegion());
    EXPECT_EQ(target->displayID(), 7u);

    const auto onSecond = RecordingTarget::region(QRectF(1500, 150, 300, 200), displays);
    ASSERT_TRUE(onSecond);
    EXPECT_EQ(onSecond->displayID(), 9u);
    EXPECT_EQ(std::get<RecordingTarget::Display>(onSecond->value()).sourceRect, QRectF(60, 50, 300, 200));
    EXPECT_EQ(onSecond->screenRect(), QRectF(1500, 150, 300, 200));
}

TEST_F(RecordingTargetTest, ARegionBelongsToTheDisplayOfItsCentreElseTheFirstItTouches)
{
    const struct {
        QRectF rect;
        std::optional<std::uint32_t> display;
    } cases[] = {
        // Centre on the first display, reaching into the second.
        {QRectF(1000, 200, 600, 100), 7},
        // Centre on the second.
        {QRectF(1300, 200, 600, 100), 9},
        // Centre above the second display, where there is none; only the second is touched.
        {QRectF(1450, 60, 100, 60), 9},
        // Centre in no display, touching the first only.
        {QRectF(1300, 880, 100, 100), 7},
        // Outside every display, and nothing to record.
        {QRectF(5000, 5000, 100, 100), std::nullopt},
        {QRectF(100, 100, 0, 50), std::nullopt},
        {QRectF(100, 100, 50, -5), std::nullopt},
    };
    for (const auto& row : cases) {
        const auto target = RecordingTarget::region(row.rect, displays);
        ASSERT_EQ(target.has_value(), row.display.has_value()) << row.rect.x() << "," << row.rect.y();
        if (target) {
            EXPECT_EQ(target->displayID(), *row.display) << row.rect.x() << "," << row.rect.y();
        }
    }
}

TEST_F(RecordingTargetTest, AWindowIsRecordedOnTheDisplayHoldingItsCentre)
{
    const auto target = RecordingTarget::window(0x4200011, QRectF(1300.5, 150, 400, 300), displays);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->value(),
              RecordingTarget::Case(RecordingTarget::Window{.id = 0x4200011,
                                                            .scale = 1,
                                                            .displayID = 9,
                                                            .sourceRect = QRectF(-140, 50, 401, 300),
                                                            .screenRect = QRectF(1300, 150, 401, 300)}));
    EXPECT_FALSE(target->isMovableRegion());
    EXPECT_FALSE(RecordingTarget::window(5, QRectF(-900, -900, 100, 100), displays));
}

TEST_F(RecordingTargetTest, ScaleIsTheDisplayModesNativeDensity)
{
    // 1440 logical pixels over 2880 device pixels, whatever the display's own scale says.
    CaptureScreen scaled = screen(3, QRect(0, 0, 1440, 900), 2);
    scaled.scale = 1.5;
    CaptureScreen noWidth = screen(4, QRect(0, 0, 0, 900));
    noWidth.pixelFrame = QRect(0, 0, 1000, 900);
    const std::vector<CaptureScreen> screens{scaled, noWidth};
    EXPECT_EQ(RecordingTarget::nativeScale(3, 1.5, screens), 2.0);
    EXPECT_EQ(RecordingTarget::nativeScale(4, 1.25, screens), 1.25);
    EXPECT_EQ(RecordingTarget::nativeScale(99, 1.75, screens), 1.75);

    displays.setScreens({scaled});
    const auto target = RecordingTarget::region(QRectF(10, 10, 100, 100), displays);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->scale(), 2.0);
    displays.setPointer(QPoint(5, 5));
    EXPECT_EQ(RecordingTarget::displayUnderCursor(displays)->scale(), 2.0);
}

TEST_F(RecordingTargetTest, ScaleAndAreaCanBeReplacedKeepingTheRest)
{
    const RecordingTarget whole = *RecordingTarget::displayUnderCursor(displays);
    const RecordingTarget window = *RecordingTarget::window(11, QRectF(100, 100, 300, 200), displays);

    EXPECT_EQ(whole.overridingScale(1).value(), whole.value());
    const RecordingTarget halved = window.overridingScale(0.5);
    EXPECT_EQ(halved.scale(), 0.5);
    EXPECT_EQ(halved.overridingScale(1), window);

    // A whole display moved becomes a region; a window stays a window.
    const RecordingTarget region = whole.repositioned(QRectF(5, 6, 70, 80), QRectF(5, 6, 70, 80));
    EXPECT_TRUE(region.isMovableRegion());
    EXPECT_EQ(
        region.value(),
        RecordingTarget::Case(RecordingTarget::Display{
            .id = 7, .scale = 1, .sourceRect = QRectF(5, 6, 70, 80), .screenRect = QRectF(5, 6, 70, 80)}));
    const RecordingTarget moved = window.repositioned(QRectF(0, 0, 300, 200), QRectF(0, 0, 300, 200));
    EXPECT_FALSE(moved.isMovableRegion());
    EXPECT_EQ(moved.value(),
              RecordingTarget::Case(RecordingTarget::Window{.id = 11,
                                                            .scale = 1,
                                                            .displayID = 7,
                                                            .sourceRect = QRectF(0, 0, 300, 200),
                                                            .screenRect = QRectF(0, 0, 300, 200)}));
}

TEST(RecordingWindowRectTest, AWindowIsFollowedThroughTheWindowListUntilItCloses)
{
    FakeWindowListing windows;
    windows.setWindows(
        {listed(12, QRectF(50, 50, 10, 10)), listed(34, QRectF(0, 0, 800, 600)), listed(56, std::nullopt)});
    EXPECT_EQ(RecordingTarget::windowScreenRect(34, windows), QRectF(0, 0, 800, 600));
    // A window that tells no bounds, and one that closed.
    EXPECT_FALSE(RecordingTarget::windowScreenRect(56, windows));
    EXPECT_FALSE(RecordingTarget::windowScreenRect(78, windows));

    windows.setWindows({listed(34, QRectF(200, 120, 800, 600))});
    EXPECT_EQ(RecordingTarget::windowScreenRect(34, windows), QRectF(200, 120, 800, 600));
    windows.setWindows({});
    EXPECT_FALSE(RecordingTarget::windowScreenRect(34, windows));
}

} // namespace tulvo::testing
