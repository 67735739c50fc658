#include "capture/WindowListQueries.h"

#include "fakes/FakeWindowImageCapturer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tulvo::testing::window_list_queries_test {

constexpr std::int64_t kOwnPID = 4242;
constexpr std::int64_t kOtherPID = 777;

WindowDescription window(std::int64_t number, int layer, QRectF bounds = QRectF(100, 100, 200, 100),
                         std::int64_t pid = kOtherPID)
{
    WindowDescription w;
    w.number = number;
    w.layer = layer;
    w.ownerPID = pid;
    w.bounds = bounds;
    return w;
}

WindowDescription withAlpha(WindowDescription w, double alpha)
{
    w.alpha = alpha;
    return w;
}

const std::vector<QRectF> kDisplays = {QRectF(0, 0, 1920, 1080)};

using namespace WindowListQueries;
using Ids = std::vector<std::uint32_t>;

TEST(WindowListQueries, OpenMenusAreOtherProcessesWindowsFromThePopUpLevelUpToTheScreenSaver)
{
    struct Case {
        const char* name;
        WindowDescription window;
        bool menu;
    };
    WindowDescription noPID = window(1, WindowLevel::popUpMenu);
    noPID.ownerPID.reset();
    WindowDescription noLayer = window(1, WindowLevel::popUpMenu);
    noLayer.layer.reset();
    const Case cases[] = {
        {"exactly the pop-up menu level", window(1, WindowLevel::popUpMenu), true},
        {"just below the screen saver", window(1, WindowLevel::screenSaver - 1), true},
        {"the screen saver", window(1, WindowLevel::screenSaver), false},
        {"just below menus", window(1, WindowLevel::popUpMenu - 1), false},
        {"a normal window", window(1, WindowLevel::normal), false},
        {"our own menu", window(1, WindowLevel::popUpMenu, QRectF(0, 0, 10, 10), kOwnPID), false},
        {"no owner", noPID, false},
        {"no level", noLayer, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hasOpenMenu({c.window}, kOwnPID), c.menu);
        EXPECT_EQ(openMenuWindowIDs({c.window}, kOwnPID), c.menu ? Ids{1} : Ids{});
    }
    EXPECT_FALSE(hasOpenMenu({}, kOwnPID));
}

TEST(WindowListQueries, OpenMenuIdsKeepListOrderAndSkipNumbersThatAreNoWindowIds)
{
    const WindowList windows = {
        window(30, WindowLevel::popUpMenu),
        window(-1, WindowLevel::popUpMenu),
        window(4294967296, WindowLevel::popUpMenu),
        window(10, WindowLevel::normal),
        window(4294967295, WindowLevel::popUpMenu + 5),
        window(20, WindowLevel::popUpMenu),
    };
    EXPECT_EQ(openMenuWindowIDs(windows, kOwnPID), (Ids{30, 4294967295u, 20}));
    // A menu without a usable number is still an open menu.
    EXPECT_TRUE(hasOpenMenu({window(-1, WindowLevel::popUpMenu)}, kOwnPID));
}

TEST(WindowListQueries, ElevatedPanelsFloatAboveNormalWindowsAreVisibleLargeEnoughAndSmallerThanADisplay)
{
    struct Case {
        const char* name;
        WindowDescription window;
        bool taken;
    };
    const QRectF panel(10, 10, 300, 200);
    WindowDescription noBounds = window(9, WindowLevel::floating);
    noBounds.bounds.reset();
    const Case cases[] = {
        {"a floating window", window(9, WindowLevel::floating, panel), true},
        {"level 1", window(9, 1, panel), true},
        {"just below menus", window(9, WindowLevel::popUpMenu - 1, panel), true},
        {"a normal window", window(9, WindowLevel::normal, panel), false},
        {"below normal", window(9, -1, panel), false},
        {"a dock", window(9, WindowLevel::dock, panel), false},
        {"a menu", window(9, WindowLevel::popUpMenu, panel), false},
        {"our own", window(9, WindowLevel::floating, panel, kOwnPID), false},
        {"alpha exactly 0.05", withAlpha(window(9, WindowLevel::floating, panel), 0.05), false},
        {"alpha just above", withAlpha(window(9, WindowLevel::floating, panel), 0.051), true},
        {"49 wide", window(9, WindowLevel::floating, QRectF(0, 0, 49, 100)), false},
        {"49 high", window(9, WindowLevel::floating, QRectF(0, 0, 100, 49)), false},
        {"exactly 50 x 50", window(9, WindowLevel::floating, QRectF(0, 0, 50, 50)), true},
        {"90% of the display both ways", window(9, WindowLevel::floating, QRectF(0, 0, 1728, 972)), false},
        {"95% wide, 80% high", window(9, WindowLevel::floating, QRectF(0, 0, 1824, 864)), true},
        {"no bounds", noBounds, false},
        {"number -1", window(-1, WindowLevel::floating, panel), false},
        {"number 2^32", window(4294967296, WindowLevel::floating, panel), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(elevatedPanelWindowIDs({c.window}, kOwnPID, kDisplays), c.taken ? Ids{9} : Ids{});
    }
    // Without displays nothing is too large.
    EXPECT_EQ(
        elevatedPanelWindowIDs({window(9, WindowLevel::floating, QRectF(0, 0, 5000, 5000))}, kOwnPID, {}),
        Ids{9});
    EXPECT_EQ(elevatedPanelWindowIDs(
                  {window(3, WindowLevel::floating, panel), window(1, WindowLevel::floating, panel)}, kOwnPID,
                  kDisplays),
              (Ids{3, 1}));
}

TEST(WindowListQueries, FrontmostWindowIsTheFirstNormalWindowOfAnotherProcess)
{
    WindowDescription invisibleTiny = withAlpha(window(3, WindowLevel::normal, QRectF(0, 0, 1, 1)), 0.0);
    const WindowList windows = {
        window(1, WindowLevel::normal, QRectF(0, 0, 500, 500), kOwnPID),
        window(2, WindowLevel::floating),
        window(-1, WindowLevel::normal),
        invisibleTiny,
        window(4, WindowLevel::normal),
    };
    // Neither opacity nor size matters here.
    EXPECT_EQ(frontmostWindowID(windows, kOwnPID), 3u);
    EXPECT_EQ(frontmostWindowID({windows[0], windows[1], windows[2]}, kOwnPID), std::nullopt);
    EXPECT_EQ(frontmostWindowID({}, kOwnPID), std::nullopt);
}

TEST(WindowListQueries, WindowUnderThePointerHoldsItWithTopAndLeftEdgesOnly)
{
    // Front to back: a small window over a large one.
    const WindowDescription front = window(1, WindowLevel::normal, QRectF(100, 100, 200, 100));
    const WindowDescription back = window(2, WindowLevel::normal, QRectF(0, 0, 1000, 1000));
    struct Case {
        const char* name;
        WindowDescription front;
        QPointF pointer;
        std::optional<std::uint32_t> window;
    };
    const Case cases[] = {
        {"top-left corner", front, QPointF(100, 100), 1},
        {"just inside the bottom-right", front, QPointF(299.9, 199.9), 1},
        {"on the right edge", front, QPointF(300, 150), 2},
        {"on the bottom edge", front, QPointF(150, 200), 2},
        {"just left of it", front, QPointF(99.9, 150), 2},
        {"outside every window", front, QPointF(1000, 1000), std::nullopt},
        {"front at alpha 0.05", withAlpha(front, 0.05), QPointF(150, 150), 2},
        {"front at alpha 0.06", withAlpha(front, 0.06), QPointF(150, 150), 1},
        {"front is ours", window(1, WindowLevel::normal, QRectF(100, 100, 200, 100), kOwnPID),
         QPointF(150, 150), 2},
        {"front floats", window(1, WindowLevel::floating, QRectF(100, 100, 200, 100)), QPointF(150, 150), 2},
        {"front has no window id", window(-1, WindowLevel::normal, QRectF(100, 100, 200, 100)),
         QPointF(150, 150), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(windowUnderCursor({c.front, back}, kOwnPID, c.pointer), c.window);
    }
    WindowDescription unbounded = back;
    unbounded.bounds.reset();
    EXPECT_EQ(windowUnderCursor({unbounded}, kOwnPID, QPointF(5, 5)), std::nullopt);
}

TEST(WindowListQueries, ConcurrentCaptureKeepsTheWindowsThatGaveAPicture)
{
    FakeWindowImageCapturer capturer;
    EXPECT_TRUE(captureWindowsConcurrently({}, capturer).empty());
    EXPECT_TRUE(capturer.asked().empty());

    QImage one(4, 3, QImage::Format_ARGB32_Premultiplied);
    one.fill(Qt::red);
    QImage three(2, 2, QImage::Format_ARGB32_Premultiplied);
    three.fill(Qt::blue);
    capturer.setImage(1, one);
    capturer.setImage(3, three);
    // Window 2 has closed meanwhile.
    const auto images = captureWindowsConcurrently({1, 2, 3, 1}, capturer);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images.at(1), one);
    EXPECT_EQ(images.at(3), three);
    auto asked = capturer.asked();
    std::ranges::sort(asked);
    EXPECT_EQ(asked, (Ids{1, 1, 2, 3}));
}

TEST(WindowListQueries, ConcurrentCaptureGrabsWindowsAtTheSameTime)
{
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: grabs run one after another";
    FakeWindowImageCapturer capturer;
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    bool overlapped = false;
    // Each grab waits until the other one is running too; one after another, the first would give up.
    capturer.setOnCapture([&](std::uint32_t) {
        std::unique_lock lock(mutex);
        ++running;
        changed.notify_all();
        if (changed.wait_for(lock, std::chrono::seconds(20), [&] { return running >= 2; })) overlapped = true;
    });
    captureWindowsConcurrently({1, 2}, capturer);
    EXPECT_TRUE(overlapped);
}

} // namespace tulvo::testing::window_list_queries_test
