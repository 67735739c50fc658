#include "platform/x11/X11InputWatcher.h"

#include "platform/x11/KeyCodeTable.h"
#include "platform/x11/X11Connection.h"

#include "fakes/XvfbSession.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace tulvo::x11_input_watcher_test {

using RawInput = X11InputWatcher::RawInput;
using Type = RawInput::Type;

constexpr auto kDeadline = std::chrono::seconds(20);
// Keys of the server's default (evdev) keymap.
constexpr std::uint8_t kKeyA = 38;
constexpr std::uint8_t kKeyShift = 50;
constexpr std::uint32_t kKeysymA = 0x61;

// One input as a subscriber was handed it, with what the keyboard said about it.
struct Seen {
    Type type = Type::keyPress;
    std::uint32_t detail = 0;
    std::uint32_t keysym = 0;
    QString text;
    std::uint16_t modifiers = 0;
};

// What one subscriber was handed, with a wait for it; any thread.
class Received {
public:
    X11InputWatcher::Handler handler()
    {
        return [this](const RawInput& input, const X11InputWatcher::Keyboard& keyboard) {
            Seen seen;
            seen.type = input.type;
            seen.detail = input.detail;
            if (input.type == Type::keyPress || input.type == Type::keyRelease) {
                seen.keysym = keyboard.baseKeysym(input.detail);
                seen.text = keyboard.text(input.detail, 4);
            }
            seen.modifiers = keyboard.modifierMask();
            {
                std::lock_guard lock(m_mutex);
                m_seen.push_back(seen);
            }
            m_changed.notify_all();
        };
    }

    // Waits until `count` inputs of `type` with `detail` (any for motion) have come.
    bool waitFor(Type type, std::uint32_t detail = 0, std::size_t count = 1)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kDeadline, [&] {
            return std::size_t(std::ranges::count_if(m_seen, [&](const Seen& seen) {
                       return seen.type == type && (type == Type::motion || seen.detail == detail);
                   })) >= count;
        });
    }

    std::vector<Seen> seen() const
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

    std::vector<Type> types() const
    {
        std::vector<Type> types;
        for (const Seen& seen : seen())
            types.push_back(seen.type);
        return types;
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_seen.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Seen> m_seen;
};

class X11InputWatcherTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }

    void SetUp() override
    {
        const auto session = x11.acquire();
        ASSERT_TRUE(session) << session.error().toStdString();
        auto opened = X11Connection::open();
        ASSERT_TRUE(opened) << opened.error().description().toStdString();
        connection = std::move(*opened);
        watcher = std::make_unique<X11InputWatcher>(connection);
        faker = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(faker));
    }

    void TearDown() override
    {
        watcher.reset();
        if (faker) xcb_disconnect(faker);
    }

    // Another client's input, made with XTest and in the server's queue when this returns.
    void fake(std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0)
    {
        xcb_test_fake_input(faker, type, detail, XCB_CURRENT_TIME, XCB_WINDOW_NONE, x, y, 0);
        std::free(xcb_get_input_focus_reply(faker, xcb_get_input_focus(faker), nullptr));
    }
    void tapKey(std::uint8_t key)
    {
        fake(XCB_KEY_PRESS, key);
        fake(XCB_KEY_RELEASE, key);
    }
    void click(std::uint8_t button)
    {
        fake(XCB_BUTTON_PRESS, button);
        fake(XCB_BUTTON_RELEASE, button);
    }

    // The raw events this process's shared connection selects on the root, as the server has them.
    std::uint32_t selectedOnServer() const
    {
        xcb_connection_t* c = connection->get();
        std::uint32_t selected = 0;
        xcb_input_xi_get_selected_events_reply_t* reply = xcb_input_xi_get_selected_events_reply(
            c, xcb_input_xi_get_selected_events(c, connection->root()), nullptr);
        if (!reply) return 0;
        for (auto masks = xcb_input_xi_get_selected_events_masks_iterator(reply); masks.rem > 0;
             xcb_input_event_mask_next(&masks))
            if (masks.data->deviceid == XCB_INPUT_DEVICE_ALL_MASTER && masks.data->mask_len > 0)
                selected |= xcb_input_event_mask_mask(masks.data)[0];
        std::free(reply);
        return selected;
    }

    static inline SuiteXvfbSession x11;
    std::shared_ptr<X11Connection> connection;
    std::unique_ptr<X11InputWatcher> watcher;
    xcb_connection_t* faker = nullptr;
};

constexpr std::uint32_t kRawKeys =
    XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
constexpr std::uint32_t kRawButtons =
    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;

// Each subscriber gets what it asked for and nothing else. The last subscriber asks for everything:
// handlers of one event run in the order of subscription, so once it has the last input every
// earlier subscriber has been handed all it will get.
TEST_F(X11InputWatcherTest, EachSubscriberGetsTheInputItAskedFor)
{
    Received keys, buttons, motion, everything;
    auto keysSubscription = watcher->subscribe(X11InputWatcher::keys, keys.handler());
    auto buttonsSubscription = watcher->subscribe(X11InputWatcher::buttons, buttons.handler());
    auto motionSubscription = watcher->subscribe(X11InputWatcher::motion, motion.handler());
    auto everythingSubscription = watcher->subscribe(
        X11InputWatcher::keys | X11InputWatcher::buttons | X11InputWatcher::motion, everything.handler());
    ASSERT_TRUE(keysSubscription && buttonsSubscription && motionSubscription && everythingSubscription);
    EXPECT_EQ(selectedOnServer(), kRawKeys | kRawButtons | XCB_INPUT_XI_EVENT_MASK_RAW_MOTION);

    fake(XCB_MOTION_NOTIFY, 0, 100, 120);
    tapKey(kKeyA);
    click(1);
    fake(XCB_MOTION_NOTIFY, 0, 140, 90);
    ASSERT_TRUE(everything.waitFor(Type::buttonRelease, 1));
    ASSERT_TRUE(everything.waitFor(Type::motion));

    const auto typed = keys.seen();
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_EQ(typed[0].type, Type::keyPress);
    EXPECT_EQ(typed[0].detail, kKeyA);
    EXPECT_EQ(typed[0].keysym, kKeysymA);
    EXPECT_EQ(typed[0].text, "a");
    EXPECT_EQ(typed[1].type, Type::keyRelease);
    EXPECT_EQ(buttons.types(), (std::vector<Type>{Type::buttonPress, Type::buttonRelease}));
    EXPECT_EQ(buttons.seen()[0].detail, 1u);
    ASSERT_FALSE(motion.seen().empty());
    for (const Seen& seen : motion.seen()) {
        EXPECT_EQ(seen.type, Type::motion);
        EXPECT_EQ(seen.detail, 0u);
    }
}

// The keyboard a subscriber is handed follows the modifiers: Shift held types a capital.
TEST_F(X11InputWatcherTest, TheKeyboardFollowsTheModifiersHeld)
{
    Received keys;
    auto subscription = watcher->subscribe(X11InputWatcher::keys, keys.handler());
    ASSERT_TRUE(subscription);

    fake(XCB_KEY_PRESS, kKeyShift);
    tapKey(kKeyA);
    fake(XCB_KEY_RELEASE, kKeyShift);
    tapKey(kKeyA);
    ASSERT_TRUE(keys.waitFor(Type::keyRelease, kKeyA, 2));

    std::vector<Seen> presses;
    for (const Seen& seen : keys.seen())
        if (seen.type == Type::keyPress && seen.detail == kKeyA) presses.push_back(seen);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].text, "A");
    EXPECT_EQ(presses[0].keysym, kKeysymA);
    EXPECT_TRUE(presses[0].modifiers & key_code_table::xShiftMask);
    EXPECT_EQ(presses[1].text, "a");
    EXPECT_FALSE(presses[1].modifiers & key_code_table::xShiftMask);
}

// Two subscribers, one leaves: the other still gets its events and the selection narrows to what it
// asks for; the last leaves: the selection is dropped. A new subscriber afterwards starts afresh.
TEST_F(X11InputWatcherTest, TheSelectionIsTheUnionOfWhatTheSubscribersAskFor)
{
    Received keys, buttons;
    auto keysSubscription = watcher->subscribe(X11InputWatcher::keys, keys.handler());
    ASSERT_TRUE(keysSubscription);
    EXPECT_EQ(watcher->selectedInterests(), X11InputWatcher::keys);
    EXPECT_EQ(selectedOnServer(), kRawKeys);
    auto buttonsSubscription = watcher->subscribe(X11InputWatcher::buttons, buttons.handler());
    ASSERT_TRUE(buttonsSubscription);
    EXPECT_EQ(watcher->selectedInterests(), X11InputWatcher::keys | X11InputWatcher::buttons);
    EXPECT_EQ(selectedOnServer(), kRawKeys | kRawButtons);

    keysSubscription->cancel();
    EXPECT_EQ(watcher->selectedInterests(), X11InputWatcher::buttons);
    EXPECT_EQ(selectedOnServer(), kRawButtons);
    tapKey(kKeyA);
    click(3);
    ASSERT_TRUE(buttons.waitFor(Type::buttonRelease, 3));
    EXPECT_EQ(buttons.types(), (std::vector<Type>{Type::buttonPress, Type::buttonRelease}));
    EXPECT_TRUE(keys.seen().empty());

    buttonsSubscription->cancel();
    EXPECT_EQ(watcher->selectedInterests(), 0u);
    EXPECT_EQ(selectedOnServer(), 0u);
    click(3);

    Received again;
    auto againSubscription = watcher->subscribe(X11InputWatcher::keys, again.handler());
    ASSERT_TRUE(againSubscription);
    tapKey(kKeyA);
    ASSERT_TRUE(again.waitFor(Type::keyRelease, kKeyA));
    EXPECT_EQ(again.seen().front().text, "a");
    // Nothing reached the subscribers that left, not even the click made before the new one came.
    EXPECT_TRUE(keys.seen().empty());
    EXPECT_EQ(buttons.seen().size(), 2u);
}

// A subscription that outlives its watcher ends harmlessly; the watcher gone, the selection is
// dropped.
TEST_F(X11InputWatcherTest, ASubscriptionMayOutliveItsWatcher)
{
    Received keys;
    auto subscription = watcher->subscribe(X11InputWatcher::keys, keys.handler());
    ASSERT_TRUE(subscription);
    watcher.reset();
    EXPECT_EQ(selectedOnServer(), 0u);
    subscription->cancel();
    EXPECT_FALSE(subscription->isActive());
}

} // namespace tulvo::x11_input_watcher_test
