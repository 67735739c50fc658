#include "scrollcapture/ScrollDriver.h"

#include "fakes/FakeScrollWheelPosting.h"
#include "fakes/FakeWindowListing.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tulvo;

TEST(ScrollWheelInjector, PostsOneEventWithTheNegatedLineCount)
{
    struct Case {
        int lines;
        ScrollDelivery delivery;
        std::vector<FakeScrollWheelPosting::Wheel> posted;
    };
    const QPoint at(640, 360);
    const Case cases[] = {
        {0, ScrollDelivery::hid(), {}},
        {0, ScrollDelivery::process(42), {}},
        {3, ScrollDelivery::hid(), {{-3, at, std::nullopt}}},
        {-4, ScrollDelivery::hid(), {{4, at, std::nullopt}}},
        {5, ScrollDelivery::process(42), {{-5, at, 42}}},
        {-1, ScrollDelivery::process(7), {{1, at, 7}}},
    };
    for (const Case& c : cases) {
        FakeScrollWheelPosting poster;
        ScrollWheelInjector(poster).postLines(c.lines, at, c.delivery);
        EXPECT_EQ(poster.wheels(), c.posted) << c.lines;
    }
}

TEST(ScrollWheelInjector, WheelDeltaSaturatesAtTheThirtyTwoBitRange)
{
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(ScrollWheelInjector::wheelDelta(highest), -highest);
    EXPECT_EQ(ScrollWheelInjector::wheelDelta(highest + 10), lowest);
    EXPECT_EQ(ScrollWheelInjector::wheelDelta(lowest), highest);
    EXPECT_EQ(ScrollWheelInjector::wheelDelta(std::numeric_limits<std::int64_t>::min()), highest);
}

TEST(ScrollWheelInjector, PassesPermissionAndWarpsThrough)
{
    FakeScrollWheelPosting poster;
    const ScrollWheelInjector injector(poster);
    EXPECT_TRUE(injector.canPost());
    poster.setCanPost(false);
    EXPECT_FALSE(injector.canPost());
    injector.warpPointer(QPoint(10, 20));
    EXPECT_EQ(poster.warps(), std::vector<QPoint>{QPoint(10, 20)});
}

TEST(ScrollAutoTuning, PlausiblePixelsPerLineIsAClosedRange)
{
    const std::pair<double, bool> cases[] = {
        {1.99, false}, {2.0, true}, {20.0, true}, {400.0, true}, {400.01, false}, {-5.0, false},
    };
    for (const auto& [pixels, plausible] : cases)
        EXPECT_EQ(ScrollAutoTuning::isPlausiblePxPerLine(pixels), plausible) << pixels;
}

namespace scroll_driver_test {

constexpr std::int32_t kOwnPID = 500;

WindowDescription window(std::optional<int> layer, std::optional<std::int64_t> owner,
                         std::optional<QRectF> bounds, std::optional<std::int64_t> number = std::nullopt)
{
    WindowDescription description;
    description.layer = layer;
    description.ownerPID = owner;
    description.bounds = bounds;
    description.number = number;
    return description;
}

} // namespace scroll_driver_test

TEST(ScrollTargetResolver, FindsTheFrontmostNormalWindowOfAnotherProcessUnderThePoint)
{
    using scroll_driver_test::window;
    const QRectF whole(0, 0, 1280, 720);
    struct Case {
        const char* name;
        WindowList windows;
        QPoint point;
        std::optional<std::int32_t> owner;
    };
    const Case cases[] = {
        {"plain", {window(0, 77, whole)}, {100, 100}, 77},
        {"own border, bar and preview are skipped",
         {window(0, scroll_driver_test::kOwnPID, whole), window(0, 77, whole)},
         {100, 100},
         77},
        {"menus and floating panels are skipped",
         {window(WindowLevel::popUpMenu, 88, whole), window(WindowLevel::floating, 89, whole),
          window(0, 77, whole)},
         {100, 100},
         77},
        {"entries lacking a key are skipped",
         {window(std::nullopt, 90, whole), window(0, std::nullopt, whole), window(0, 91, std::nullopt),
          window(0, 77, whole)},
         {100, 100},
         77},
        {"first in front-to-back order wins", {window(0, 61, whole), window(0, 62, whole)}, {5, 5}, 61},
        {"a window not holding the point is passed",
         {window(0, 61, QRectF(0, 0, 100, 100)), window(0, 62, whole)},
         {150, 50},
         62},
        {"right edge belongs to the neighbour",
         {window(0, 61, QRectF(0, 0, 100, 100)), window(0, 62, QRectF(100, 0, 100, 100))},
         {100, 50},
         62},
        {"top-left corner is inside", {window(0, 61, QRectF(10, 10, 20, 20))}, {10, 10}, 61},
        {"owner beyond 32 bits is skipped", {window(0, 1LL << 40, whole), window(0, 77, whole)}, {1, 1}, 77},
        {"no window qualifies", {window(0, scroll_driver_test::kOwnPID, whole)}, {1, 1}, std::nullopt},
        {"empty list", {}, {1, 1}, std::nullopt},
    };
    for (const Case& c : cases) {
        FakeWindowListing windows;
        windows.setWindows(c.windows);
        EXPECT_EQ(ScrollTargetResolver(windows, scroll_driver_test::kOwnPID).ownerPIDAtPoint(c.point),
                  c.owner)
            << c.name;
    }
}

TEST(ScrollTargetResolver, OwnerOfAWindowNumber)
{
    using scroll_driver_test::window;
    FakeWindowListing windows;
    windows.setWindows({window(WindowLevel::floating, 31, std::nullopt, 0x400001),
                        window(0, std::nullopt, std::nullopt, 0x400002),
                        window(0, 1LL << 40, std::nullopt, 0x400003)});
    const ScrollTargetResolver resolver(windows, scroll_driver_test::kOwnPID);
    // Whatever its level or bounds: only the number and the owner count.
    EXPECT_EQ(resolver.ownerPID(0x400001), 31);
    EXPECT_EQ(resolver.ownerPID(0x400002), std::nullopt);
    EXPECT_EQ(resolver.ownerPID(0x400003), std::nullopt);
    EXPECT_EQ(resolver.ownerPID(0x999999), std::nullopt);
}
