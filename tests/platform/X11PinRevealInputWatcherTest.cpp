#include "platform/x11/X11PinRevealInputWatcher.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11InputWatcher.h"

#include "fakes/ManualMainQueue.h"
#include "fakes/XvfbSession.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace tulvo::x11_pin_reveal_input_watcher_test {

// Keys of the server's default (evdev) keymap.
constexpr std::uint8_t kKeyControlLeft = 37;
constexpr std::uint8_t kKeyA = 38;
constexpr std::uint8_t kKeyControlRight = 105;

class X11PinRevealInputWatcherTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }

    void SetUp() override
    {
        const auto session = x11.acquire();
        ASSERT_TRUE(session) << session.error().toStdString();
        auto opened = X11Connection::open();
        ASSERT_TRUE(opened) << opened.error().description().toStdString();
        connection = std::move(*opened);
        input = std::make_unique<X11InputWatcher>(connection);
        watcher = std::make_unique<X11PinRevealInputWatcher>(*input, queue);
        faker = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(faker));
    }

    void TearDown() override
    {
        watcher.reset();
        input.reset();
        if (faker) xcb_disconnect(faker);
    }

    void fake(std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0)
    {
        xcb_test_fake_input(faker, type, detail, XCB_CURRENT_TIME, XCB_WINDOW_NONE, x, y, 0);
        std::free(xcb_get_input_focus_reply(faker, xcb_get_input_focus(faker), nullptr));
    }

    // Runs what reached the main queue until `done` holds or the deadline passes.
    template <typename Done> bool runUntil(Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            queue->runPending();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    static inline SuiteXvfbSession x11;
    std::shared_ptr<ManualMainQueue> queue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    std::shared_ptr<X11Connection> connection;
    std::unique_ptr<X11InputWatcher> input;
    std::unique_ptr<X11PinRevealInputWatcher> watcher;
    xcb_connection_t* faker = nullptr;
};

TEST_F(X11PinRevealInputWatcherTest, ReportsBothCtrlKeysAndNothingElse)
{
    std::vector<bool> held;
    auto watch = watcher->watchControlKey([&](bool down) { held.push_back(down); });
    ASSERT_TRUE(watch);

    fake(XCB_KEY_PRESS, kKeyA);
    fake(XCB_KEY_RELEASE, kKeyA);
    fake(XCB_KEY_PRESS, kKeyControlLeft);
    fake(XCB_KEY_RELEASE, kKeyControlLeft);
    fake(XCB_KEY_PRESS, kKeyControlRight);
    fake(XCB_KEY_RELEASE, kKeyControlRight);
    ASSERT_TRUE(runUntil([&] { return held.size() >= 4; }));
    EXPECT_EQ(held, (std::vector<bool>{true, false, true, false}));
}

TEST_F(X11PinRevealInputWatcherTest, NothingArrivesOnceTheWatchHasEnded)
{
    int controls = 0;
    int moves = 0;
    auto control = watcher->watchControlKey([&](bool) { ++controls; });
    auto motion = watcher->watchPointerMotion([&] { ++moves; });
    ASSERT_TRUE(control && motion);
    // Subscribed last, so it is handed each input after the watches above: once it has seen the
    // last one, their deliveries wait in the main queue.
    std::atomic_bool released = false;
    std::atomic_bool moved = false;
    auto sentinel = input->subscribe(
        X11InputWatcher::keys | X11InputWatcher::motion,
        [&](const X11InputWatcher::RawInput& raw, const X11InputWatcher::Keyboard&) {
            if (raw.type == X11InputWatcher::RawInput::Type::motion) moved = true;
            if (raw.type == X11InputWatcher::RawInput::Type::keyRelease && raw.detail == kKeyControlLeft)
                released = true;
        });
    ASSERT_TRUE(sentinel);

    fake(XCB_MOTION_NOTIFY, 0, 40, 40);
    fake(XCB_KEY_PRESS, kKeyControlLeft);
    fake(XCB_KEY_RELEASE, kKeyControlLeft);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(released && moved) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(released && moved);

    control->cancel();
    motion->cancel();
    queue->runPending();
    EXPECT_EQ(controls, 0);
    EXPECT_EQ(moves, 0);
}

TEST_F(X11PinRevealInputWatcherTest, ReportsPointerMotion)
{
    int moves = 0;
    auto motion = watcher->watchPointerMotion([&] { ++moves; });
    ASSERT_TRUE(motion);
    fake(XCB_MOTION_NOTIFY, 0, 10, 10);
    fake(XCB_MOTION_NOTIFY, 0, 60, 30);
    ASSERT_TRUE(runUntil([&] { return moves >= 1; }));
}

} // namespace tulvo::x11_pin_reveal_input_watcher_test
