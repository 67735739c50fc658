#include "platform/x11/X11PasteKeyGrab.h"
#include "platform/x11/OwnKeyEvents.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11EventPoster.h"

#include "platform/SyntheticEvents.h"

#include "fakes/ManualMainQueue.h"
#include "fakes/XvfbSession.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace tulvo::x11_paste_key_grab_test {

// X key codes of the default (evdev, US) keymap of the test server.
constexpr xcb_keycode_t kKeyV = 55;
constexpr xcb_keycode_t kKeyA = 38;
constexpr std::uint32_t kKeysymV = 'v';
// Ctrl, Shift, Alt, Caps Lock and Super, left and right.
constexpr xcb_keycode_t kModifierKeys[] = {37, 105, 50, 62, 64, 108, 66, 133, 134};

// The focused application: a window of another connection that records the keys it is given.
class KeyWindow {
public:
    KeyWindow() : m_conn(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        m_window = xcb_generate_id(m_conn);
        const std::uint32_t mask = XCB_EVENT_MASK_KEY_PRESS;
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_window, screen->root, 10, 10, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
        xcb_map_window(m_conn, m_window);
        xcb_flush(m_conn);
    }
    ~KeyWindow() { xcb_disconnect(m_conn); }
    KeyWindow(const KeyWindow&) = delete;
    KeyWindow& operator=(const KeyWindow&) = delete;

    QString id() const { return QString::number(m_window); }

    // The presses of keys other than modifiers received since the last call, in order.
    std::vector<xcb_keycode_t> takePresses()
    {
        std::vector<xcb_keycode_t> presses;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_conn)) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
                const xcb_keycode_t key = reinterpret_cast<xcb_key_press_event_t*>(event)->detail;
                if (std::ranges::find(kModifierKeys, key) == std::end(kModifierKeys)) presses.push_back(key);
            }
            std::free(event);
        }
        return presses;
    }

    // The unmodified keysym the key gives now.
    std::uint32_t keysymOf(xcb_keycode_t key)
    {
        auto* mapping =
            xcb_get_keyboard_mapping_reply(m_conn, xcb_get_keyboard_mapping(m_conn, key, 1), nullptr);
        std::uint32_t keysym = 0;
        if (mapping && mapping->keysyms_per_keycode > 0)
            keysym = xcb_get_keyboard_mapping_keysyms(mapping)[0];
        std::free(mapping);
        return keysym;
    }

private:
    xcb_connection_t* m_conn;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

class X11PasteKeyGrabTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }

    void SetUp() override
    {
        const auto session = x11.acquire();
        ASSERT_TRUE(session) << session.error().toStdString();
        target.emplace();
        ASSERT_TRUE(activateWindow(target->id()));
        // A fresh server may still be settling its keyboard and focus: the first test's keys must
        // not be lost to that. A key that reaches the window says both are ready.
        ASSERT_TRUE(pressesUpToSentinel(false).empty());
        grab = std::make_unique<X11PasteKeyGrab>(mainQueue, QString(), grabClock, ownEvents);
    }

    void TearDown() override
    {
        grab.reset();
        if (capsLockOn) xdotool("Caps_Lock");
    }

    bool startDeciding(PasteKeyVerdict verdict)
    {
        return grab->start(
            [this, verdict](const PasteKeyPress& press) {
                decided.push_back(press);
                return verdict;
            },
            [] {});
    }

    static bool xdotool(const QString& keys) { return runChild("xdotool", {"key", keys}).exitCode == 0; }

    // Presses A after the keys under test and waits until the window has it, answering the grab's
    // questions meanwhile: whatever the window got before it is all it gets of them.
    std::vector<xcb_keycode_t> pressesUpToSentinel(bool answer = true)
    {
        EXPECT_TRUE(xdotool("a"));
        std::vector<xcb_keycode_t> presses;
        EXPECT_TRUE(waitUntil([&] {
            if (answer) mainQueue->runPending();
            const auto more = target->takePresses();
            presses.insert(presses.end(), more.begin(), more.end());
            return !presses.empty() && presses.back() == kKeyA;
        }));
        presses.pop_back();
        return presses;
    }

    static inline SuiteXvfbSession x11;
    std::shared_ptr<ManualMainQueue> mainQueue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
    std::shared_ptr<ManualClock> grabClock = std::make_shared<ManualClock>();
    OwnKeyEvents ownEvents;
    std::optional<KeyWindow> target;
    std::unique_ptr<X11PasteKeyGrab> grab;
    std::vector<PasteKeyPress> decided;
    bool capsLockOn = false;
};

TEST_F(X11PasteKeyGrabTest, SwallowedPressNeverReachesTheFocusedWindow)
{
    ASSERT_TRUE(startDeciding(PasteKeyVerdict::swallow));
    ASSERT_TRUE(xdotool("ctrl+v"));
    EXPECT_TRUE(pressesUpToSentinel().empty());
    ASSERT_EQ(decided.size(), 1u);
    EXPECT_EQ(decided[0], (PasteKeyPress{KeyCodes::v, KeyFlags::command, u"v"_qs, false, 0}));

    // Ctrl+Shift+V, and with Caps Lock on.
    ASSERT_TRUE(xdotool("ctrl+shift+v"));
    ASSERT_TRUE(xdotool("Caps_Lock"));
    capsLockOn = true;
    ASSERT_TRUE(xdotool("ctrl+v"));
    EXPECT_TRUE(pressesUpToSentinel().empty());
    ASSERT_EQ(decided.size(), 3u);
    EXPECT_EQ(decided[1].flags, KeyFlags::command | KeyFlags::shift);
    EXPECT_EQ(decided[2].keyCode, KeyCodes::v);

    // Other combinations are not caught at all.
    ASSERT_TRUE(xdotool("ctrl+alt+v"));
    EXPECT_EQ(pressesUpToSentinel(), std::vector{kKeyV});
    EXPECT_EQ(decided.size(), 3u);
}

TEST_F(X11PasteKeyGrabTest, PassedPressIsReplayedToTheFocusedWindow)
{
    ASSERT_TRUE(startDeciding(PasteKeyVerdict::pass));
    ASSERT_TRUE(xdotool("ctrl+v"));
    ASSERT_TRUE(xdotool("ctrl+v"));
    EXPECT_EQ(pressesUpToSentinel(), (std::vector{kKeyV, kKeyV}));
    EXPECT_EQ(decided.size(), 2u);

    // Stopped, nothing is caught any more.
    grab->stop();
    ASSERT_TRUE(xdotool("ctrl+v"));
    EXPECT_EQ(pressesUpToSentinel(), std::vector{kKeyV});
    EXPECT_EQ(decided.size(), 2u);
}

TEST_F(X11PasteKeyGrabTest, HeldKeyRepeatsAreToldApartFromNewPresses)
{
    ASSERT_TRUE(startDeciding(PasteKeyVerdict::swallow));
    ASSERT_EQ(runChild("xdotool", {"keydown", "ctrl", "keydown", "v"}).exitCode, 0);
    // The server's key repeat starts after a moment.
    const bool repeated = waitUntil([&] {
        mainQueue->runPending();
        return decided.size() >= 3;
    });
    // V up first: a repeat after Ctrl is up would be a plain V for the window.
    ASSERT_EQ(runChild("xdotool", {"keyup", "v", "keyup", "ctrl"}).exitCode, 0);
    ASSERT_TRUE(repeated);
    EXPECT_FALSE(decided[0].isRepeat);
    EXPECT_TRUE(decided[1].isRepeat);
    EXPECT_TRUE(decided[2].isRepeat);

    ASSERT_TRUE(xdotool("ctrl+v"));
    EXPECT_TRUE(pressesUpToSentinel().empty());
    EXPECT_FALSE(decided.back().isRepeat);
}

TEST_F(X11PasteKeyGrabTest, OwnPostedPasteGoesThroughWithoutAsking)
{
    ASSERT_TRUE(startDeciding(PasteKeyVerdict::swallow));
    ownEvents.notePosted(kKeyV, true, {EventTags::pasteQueue, false}, grabClock->uptime());
    ASSERT_TRUE(xdotool("ctrl+v"));
    EXPECT_EQ(pressesUpToSentinel(), std::vector{kKeyV});
    EXPECT_TRUE(decided.empty());
}

TEST_F(X11PasteKeyGrabTest, PastePostedInPlaceOfTheUsersPressReachesTheFocusedWindow)
{
    // As the paste queue does: the user's press is swallowed, and the program posts its own paste
    // right after. The post reaches the window, the user's press does not.
    auto display = X11Connection::open();
    ASSERT_TRUE(display);
    const auto poster = X11EventPoster::open(*display, grabClock, mainQueue, ownEvents);
    ASSERT_TRUE(poster);
    bool posted = false;
    ASSERT_TRUE(grab->start(
        [&](const PasteKeyPress& press) {
            decided.push_back(press);
            mainQueue->async([&] {
                for (const bool down : {true, false})
                    poster->post(KeyEvent{down, KeyCodes::v, KeyFlags::command, {}, EventTags::pasteQueue},
                                 EventTapLocation::annotatedSession);
                posted = true;
            });
            return PasteKeyVerdict::swallow;
        },
        [] {}));
    ASSERT_TRUE(xdotool("ctrl+v"));
    ASSERT_TRUE(waitUntil([&] {
        mainQueue->runPending();
        return posted;
    }));
    const auto presses = pressesUpToSentinel();
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(target->keysymOf(presses[0]), kKeysymV);
    EXPECT_EQ(decided.size(), 1u);
}

TEST_F(X11PasteKeyGrabTest, PasteForAPressWhoseKeysAreStillDownWaitsForTheVAndLeavesCtrlHeld)
{
    // A user's press: the program decides while Ctrl and V are still down. Its paste waits for
    // the V to come up (a second press of a key that is down never arrives), goes to the window
    // with the user's Ctrl, and leaves that Ctrl held: the next V is a paste key again.
    auto display = X11Connection::open();
    ASSERT_TRUE(display);
    const auto poster = X11EventPoster::open(*display, grabClock, mainQueue, ownEvents);
    ASSERT_TRUE(poster);
    int posts = 0;
    ASSERT_TRUE(grab->start(
        [&](const PasteKeyPress& press) {
            decided.push_back(press);
            grab->whenPasteKeyIsUp([&] {
                for (const bool down : {true, false})
                    poster->post(KeyEvent{down, KeyCodes::v, KeyFlags::command, {}, EventTags::pasteQueue},
                                 EventTapLocation::annotatedSession);
                ++posts;
            });
            return PasteKeyVerdict::swallow;
        },
        [] {}));
    ASSERT_EQ(runChild("xdotool", {"keydown", "ctrl", "keydown", "v"}).exitCode, 0);
    ASSERT_TRUE(waitUntil([&] {
        mainQueue->runPending();
        return !decided.empty();
    }));
    mainQueue->runPending();
    EXPECT_EQ(posts, 0);
    EXPECT_TRUE(target->takePresses().empty());

    ASSERT_EQ(runChild("xdotool", {"keyup", "v"}).exitCode, 0);
    std::vector<xcb_keycode_t> presses;
    ASSERT_TRUE(waitUntil([&] {
        mainQueue->runPending();
        const auto more = target->takePresses();
        presses.insert(presses.end(), more.begin(), more.end());
        return !presses.empty();
    }));
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(target->keysymOf(presses[0]), kKeysymV);

    // Ctrl is still the user's: their next V is caught, and nothing else reached the window.
    ASSERT_EQ(runChild("xdotool", {"key", "v"}).exitCode, 0);
    ASSERT_TRUE(waitUntil([&] {
        mainQueue->runPending();
        return decided.size() == 2 && posts == 2;
    }));
    ASSERT_EQ(runChild("xdotool", {"keyup", "ctrl"}).exitCode, 0);
    EXPECT_EQ(decided[1], (PasteKeyPress{KeyCodes::v, KeyFlags::command, u"v"_qs, false, 0}));
    presses.erase(presses.begin());
    const auto rest = pressesUpToSentinel();
    presses.insert(presses.end(), rest.begin(), rest.end());
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(target->keysymOf(presses[0]), kKeysymV);
}

TEST_F(X11PasteKeyGrabTest, WorkWaitingForTheKeyRunsWhenTheGrabStops)
{
    ASSERT_TRUE(startDeciding(PasteKeyVerdict::swallow));
    // Nothing held: at once.
    bool ranAtOnce = false;
    grab->whenPasteKeyIsUp([&] { ranAtOnce = true; });
    EXPECT_TRUE(ranAtOnce);

    ASSERT_EQ(runChild("xdotool", {"keydown", "ctrl", "keydown", "v"}).exitCode, 0);
    ASSERT_TRUE(waitUntil([&] {
        mainQueue->runPending();
        return !decided.empty();
    }));
    int ran = 0;
    grab->whenPasteKeyIsUp([&] { ++ran; });
    mainQueue->runPending();
    EXPECT_EQ(ran, 0);
    grab->stop();
    EXPECT_EQ(ran, 1);
    ASSERT_EQ(runChild("xdotool", {"keyup", "v", "keyup", "ctrl"}).exitCode, 0);
    mainQueue->runPending();
    EXPECT_EQ(ran, 1);
}

TEST_F(X11PasteKeyGrabTest, UnansweredPressPassesAfterTheTimeOut)
{
    ASSERT_TRUE(startDeciding(PasteKeyVerdict::swallow));
    ASSERT_TRUE(xdotool("ctrl+v"));
    // The main thread never answers; the keyboard stays frozen until the time-out.
    std::vector<xcb_keycode_t> presses;
    ASSERT_TRUE(waitUntil([&] {
        grabClock->advance(X11PasteKeyGrab::kDecisionTimeout);
        presses = target->takePresses();
        return !presses.empty();
    }));
    EXPECT_EQ(presses.front(), kKeyV);
    // The late answer changes nothing.
    mainQueue->runPending();
    EXPECT_TRUE(decided.empty());
    EXPECT_TRUE(pressesUpToSentinel(false).empty());
}

// A busy main thread may answer well after a second: the keyboard waits for it, so the press goes
// where the program decided, however late, and never to the window in its place.
TEST_F(X11PasteKeyGrabTest, APressAnsweredLateByABusyMainThreadFollowsTheAnswer)
{
    ASSERT_TRUE(startDeciding(PasteKeyVerdict::swallow));
    ASSERT_TRUE(xdotool("ctrl+v"));
    ASSERT_TRUE(waitUntil([&] { return mainQueue->clock().pendingWorkCount() > 0; }));
    grabClock->advance(1.5);
    mainQueue->runPending();
    ASSERT_EQ(decided.size(), 1u);
    EXPECT_TRUE(pressesUpToSentinel().empty());
}

TEST_F(X11PasteKeyGrabTest, RefusedWhenAnotherClientHoldsTheCombination)
{
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_generic_error_t* error =
        xcb_request_check(other, xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_CONTROL, kKeyV,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);
    EXPECT_FALSE(startDeciding(PasteKeyVerdict::swallow));
    xcb_disconnect(other);
    // Free again once the server has seen that client go.
    EXPECT_TRUE(waitUntil([&] { return startDeciding(PasteKeyVerdict::swallow); }));
}

} // namespace tulvo::x11_paste_key_grab_test
