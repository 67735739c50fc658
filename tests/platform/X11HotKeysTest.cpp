#include "platform/x11/X11HotKeys.h"
#include "platform/x11/OwnKeyEvents.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11InputWatcher.h"
#include "platform/x11/X11KeyMonitor.h"

#include "core/CommandRegistry.h"
#include "hotkeys/GlobalHotkeys.h"

#include "fakes/ManualMainQueue.h"
#include "fakes/XvfbSession.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace tulvo::x11_hot_keys_test {

constexpr std::uint32_t kCtrlShift = 0x0300;
constexpr std::uint32_t kKeysymV = 'v';

// Another X client, which can hold a key grab of its own.
class OtherClient {
public:
    OtherClient() : m_conn(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_conn); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    bool connected() const { return !xcb_connection_has_error(m_conn); }

    // The first keycode whose unmodified keysym is `keysym`; 0 when none.
    xcb_keycode_t keycodeOf(std::uint32_t keysym) const
    {
        const xcb_setup_t* setup = xcb_get_setup(m_conn);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* mapping = xcb_get_keyboard_mapping_reply(
            m_conn, xcb_get_keyboard_mapping(m_conn, setup->min_keycode, uint8_t(count)), nullptr);
        xcb_keycode_t found = 0;
        if (mapping) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
            for (int i = 0; i < count && found == 0; ++i)
                if (syms[i * mapping->keysyms_per_keycode] == keysym)
                    found = xcb_keycode_t(setup->min_keycode + i);
            std::free(mapping);
        }
        return found;
    }

    // The keysyms of `key`, and then gives it `keysyms` (as many as the keyboard has per key).
    std::vector<xcb_keysym_t> keysymsOf(xcb_keycode_t key, std::uint8_t& perKey) const
    {
        std::vector<xcb_keysym_t> syms;
        auto* mapping =
            xcb_get_keyboard_mapping_reply(m_conn, xcb_get_keyboard_mapping(m_conn, key, 1), nullptr);
        if (mapping) {
            perKey = mapping->keysyms_per_keycode;
            const xcb_keysym_t* first = xcb_get_keyboard_mapping_keysyms(mapping);
            syms.assign(first, first + xcb_get_keyboard_mapping_keysyms_length(mapping));
            std::free(mapping);
        }
        return syms;
    }
    bool remap(xcb_keycode_t key, std::uint8_t perKey, const std::vector<xcb_keysym_t>& keysyms)
    {
        xcb_generic_error_t* error = xcb_request_check(
            m_conn, xcb_change_keyboard_mapping_checked(m_conn, 1, key, perKey, keysyms.data()));
        const bool done = error == nullptr;
        std::free(error);
        return done;
    }

    // Grabs the key with Ctrl+Shift and `more`; whether the server took it.
    bool grabCtrlShift(xcb_keycode_t key, std::uint16_t more = 0)
    {
        xcb_generic_error_t* error = xcb_request_check(
            m_conn, xcb_grab_key_checked(m_conn, 1, m_root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | more,
                                         key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const bool taken = error == nullptr;
        std::free(error);
        return taken;
    }

private:
    xcb_connection_t* m_conn;
    xcb_window_t m_root = XCB_WINDOW_NONE;
};

class X11HotKeysTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }

    void SetUp() override
    {
        const auto session = x11.acquire();
        ASSERT_TRUE(session) << session.error().toStdString();
        auto opened = X11Connection::open();
        ASSERT_TRUE(opened) << opened.error().description().toStdString();
        display = std::move(*opened);
        hotKeys = std::make_unique<X11HotKeys>(queue, display);
        hotKeys->setPressedHandler([this](std::uint32_t id) { pressed.push_back(id); });
    }

    void TearDown() override
    {
        // Num Lock back off for the next case.
        if (numLockOn) runChild("xdotool", {"key", "Num_Lock"});
    }

    // Runs what arrived on the main queue until `count` presses have been handled.
    bool pressesReach(size_t count)
    {
        return waitUntil([&] {
            queue->runPending();
            return pressed.size() >= count;
        });
    }

    bool xdotoolKey(const QString& keys) { return runChild("xdotool", {"key", keys}).exitCode == 0; }

    static inline SuiteXvfbSession x11;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>(clock);
    std::shared_ptr<X11Connection> display;
    std::unique_ptr<X11HotKeys> hotKeys;
    std::vector<std::uint32_t> pressed;
    bool numLockOn = false;
};

// The global command the open shortcut and its double tap trigger.
Command openPanelCommand(std::function<void()> run)
{
    Command command;
    command.id = GlobalHotkeys::commandID(HotkeyAction::openPanel).toString();
    command.scope = CommandScope::global;
    command.run = std::move(run);
    return command;
}

TEST_F(X11HotKeysTest, AGrabbedCombinationReachesItsIdWhateverTheLocks)
{
    ASSERT_EQ(hotKeys->grab(1, 9, kCtrlShift), HotKeyGrabResult::grabbed);
    ASSERT_EQ(hotKeys->grab(2, 35, kCtrlShift), HotKeyGrabResult::grabbed);

    ASSERT_TRUE(xdotoolKey("ctrl+shift+v"));
    ASSERT_TRUE(pressesReach(1));
    EXPECT_EQ(pressed, (std::vector<std::uint32_t>{1}));

    // Other modifiers are another combination: the P press after it shows nothing came between.
    ASSERT_TRUE(xdotoolKey("ctrl+v"));
    ASSERT_TRUE(xdotoolKey("ctrl+shift+p"));
    ASSERT_TRUE(pressesReach(2));
    EXPECT_EQ(pressed, (std::vector<std::uint32_t>{1, 2}));

    // With Num Lock and Caps Lock on.
    ASSERT_TRUE(xdotoolKey("Num_Lock"));
    numLockOn = true;
    ASSERT_TRUE(xdotoolKey("Caps_Lock"));
    ASSERT_TRUE(xdotoolKey("ctrl+shift+v"));
    ASSERT_TRUE(xdotoolKey("Caps_Lock"));
    ASSERT_TRUE(pressesReach(3));
    EXPECT_EQ(pressed.back(), 1u);

    // A released combination is another application's again.
    hotKeys->release(1);
    ASSERT_TRUE(xdotoolKey("ctrl+shift+v"));
    ASSERT_TRUE(xdotoolKey("ctrl+shift+p"));
    ASSERT_TRUE(pressesReach(4));
    EXPECT_EQ(pressed, (std::vector<std::uint32_t>{1, 2, 1, 2}));
}

TEST_F(X11HotKeysTest, ACombinationAnotherClientHoldsIsRefusedAndLeftToIt)
{
    std::optional<OtherClient> other(std::in_place);
    ASSERT_TRUE(other->connected());
    const xcb_keycode_t v = other->keycodeOf(kKeysymV);
    ASSERT_NE(v, 0);
    ASSERT_TRUE(other->grabCtrlShift(v));

    EXPECT_EQ(hotKeys->grab(1, 9, kCtrlShift), HotKeyGrabResult::refused);
    // The lock variants that were granted were given up again: the other client can take them.
    EXPECT_TRUE(other->grabCtrlShift(v, XCB_MOD_MASK_LOCK));

    // Once the other client has gone, the combination can be taken, and then a newcomer is refused.
    other.reset();
    // The server lets go of a client's grabs once it has seen the connection close.
    EXPECT_TRUE(waitUntil([&] { return hotKeys->grab(1, 9, kCtrlShift) == HotKeyGrabResult::grabbed; }));
    OtherClient newcomer;
    EXPECT_FALSE(newcomer.grabCtrlShift(v));
    EXPECT_FALSE(newcomer.grabCtrlShift(v, XCB_MOD_MASK_LOCK));
}

TEST_F(X11HotKeysTest, KeysTheKeyboardLacksAreUnavailable)
{
    // A code outside the key table, and one beyond any key.
    EXPECT_EQ(hotKeys->grab(1, 200, kCtrlShift), HotKeyGrabResult::unavailable);
    EXPECT_EQ(hotKeys->grab(1, 70000, kCtrlShift), HotKeyGrabResult::unavailable);
}

TEST_F(X11HotKeysTest, AKeyRemappedByAnotherClientIsLookedUpAgain)
{
    OtherClient other;
    ASSERT_TRUE(other.connected());
    const xcb_keycode_t v = other.keycodeOf(kKeysymV);
    ASSERT_NE(v, 0);
    std::uint8_t perKey = 0;
    const std::vector<xcb_keysym_t> original = other.keysymsOf(v, perKey);
    ASSERT_FALSE(original.empty());
    // The mapping as read for this grab is kept for the next ones.
    ASSERT_EQ(hotKeys->grab(1, 9, kCtrlShift), HotKeyGrabResult::grabbed);
    hotKeys->release(1);

    // Another client takes V off the keyboard: no key gives it any more, once the notice is in.
    ASSERT_TRUE(other.remap(v, perKey, std::vector<xcb_keysym_t>(original.size(), 0)));
    const bool vGone = waitUntil([&] {
        const HotKeyGrabResult result = hotKeys->grab(1, 9, kCtrlShift);
        hotKeys->release(1);
        return result == HotKeyGrabResult::unavailable;
    });
    // Its key back.
    ASSERT_TRUE(other.remap(v, perKey, original));
    EXPECT_TRUE(vGone);
    EXPECT_TRUE(waitUntil([&] { return hotKeys->grab(1, 9, kCtrlShift) == HotKeyGrabResult::grabbed; }));
    EXPECT_EQ(hotKeys->keyCodeForX11KeyCode(v), 9);
}

TEST_F(X11HotKeysTest, WithoutAConnectionEveryCombinationIsUnavailable)
{
    X11HotKeys unconnected(queue, nullptr);
    EXPECT_EQ(unconnected.grab(1, 9, kCtrlShift), HotKeyGrabResult::unavailable);
    EXPECT_EQ(unconnected.keyCodeForX11KeyCode(55), std::nullopt);
}

TEST_F(X11HotKeysTest, NativeKeysTranslateToStoredKeyCodes)
{
    OtherClient other;
    ASSERT_TRUE(other.connected());
    EXPECT_EQ(hotKeys->keyCodeForX11KeyCode(other.keycodeOf(kKeysymV)), 9);
    EXPECT_EQ(hotKeys->keyCodeForX11KeyCode(other.keycodeOf(' ')), 49);
    EXPECT_EQ(hotKeys->keyCodeForX11KeyCode(400), std::nullopt);
}

TEST_F(X11HotKeysTest, TheOpenPanelShortcutFromTheSettingsReachesItsAction)
{
    int toggles = 0;
    CommandRegistry commands;
    const Subscription toggle = commands.add(openPanelCommand([&] { ++toggles; }));
    hotKeys->setPressedHandler({});
    GlobalHotkeys hotkeys(*hotKeys, nullptr, commands, BuildTarget::tulvoDirect);
    // The panel and pin shortcuts off, the others at their defaults.
    HotkeySettings settings;
    settings.openPanel.reset();
    settings.pinFirstItem.reset();
    settings.openPanel = HotkeySettings::kDefaultOpenPanelHotkey;
    hotkeys.registerFromSettings(settings);
    ASSERT_EQ(hotkeys.status(HotkeyAction::openPanel), HotkeyStatus::registered);

    ASSERT_TRUE(xdotoolKey("ctrl+shift+v"));
    ASSERT_TRUE(waitUntil([&] {
        queue->runPending();
        return toggles >= 1;
    }));
}

// The desktop holds one grab of the program per combination: keys moved from one shortcut to
// another stay grabbed, and two shortcuts on the same keys leave the second one out, not dead.
TEST_F(X11HotKeysTest, KeysMovedBetweenShortcutsStayGrabbedAndAreNeverGrabbedTwice)
{
    int toggles = 0;
    CommandRegistry commands;
    Command pin = openPanelCommand([] {});
    pin.id = GlobalHotkeys::commandID(HotkeyAction::pinFirstItem).toString();
    const Subscription offered =
        commands.add(std::vector<Command>{openPanelCommand([&] { ++toggles; }), std::move(pin)});
    hotKeys->setPressedHandler({});
    GlobalHotkeys hotkeys(*hotKeys, nullptr, commands, BuildTarget::tulvoDirect);
    OtherClient other;
    ASSERT_TRUE(other.connected());
    const xcb_keycode_t v = other.keycodeOf(kKeysymV);
    ASSERT_NE(v, 0);

    // The panel and pin shortcuts off, the others at their defaults.
    HotkeySettings settings;
    settings.openPanel.reset();
    settings.pinFirstItem.reset();
    settings.pinFirstItem = HotkeySettings::kDefaultOpenPanelHotkey;
    hotkeys.registerFromSettings(settings);
    settings.openPanel = HotkeySettings::kDefaultOpenPanelHotkey;
    settings.pinFirstItem = HotkeySettings::kDefaultPinFirstItemHotkey;
    hotkeys.registerFromSettings(settings);
    EXPECT_EQ(hotkeys.status(HotkeyAction::openPanel), HotkeyStatus::registered);
    EXPECT_FALSE(other.grabCtrlShift(v)) << "Ctrl+Shift+V was let go after the open shortcut took it";

    settings.pinFirstItem = HotkeySettings::kDefaultOpenPanelHotkey;
    hotkeys.registerFromSettings(settings);
    EXPECT_EQ(hotkeys.status(HotkeyAction::openPanel), HotkeyStatus::registered);
    EXPECT_EQ(hotkeys.status(HotkeyAction::pinFirstItem), HotkeyStatus::taken);
    EXPECT_FALSE(other.grabCtrlShift(v));
    ASSERT_TRUE(xdotoolKey("ctrl+shift+v"));
    ASSERT_TRUE(waitUntil([&] {
        queue->runPending();
        return toggles >= 1;
    }));
}

TEST_F(X11HotKeysTest, ADoubleTapOfCtrlOnTheKeyboardOpensThePanel)
{
    OwnKeyEvents ownEvents;
    auto watcher =
        std::make_unique<X11KeyMonitor>(queue, std::make_shared<X11InputWatcher>(display), clock, ownEvents,
                                        X11KeyMonitor::keyDowns | X11KeyMonitor::modifierChanges);
    GlobalKeyboardMonitor keyboard(std::move(watcher), clock, BuildTarget::tulvoDirect);
    int toggles = 0;
    int keys = 0;
    CommandRegistry commands;
    const Subscription toggle = commands.add(openPanelCommand([&] { ++toggles; }));
    GlobalHotkeys hotkeys(*hotKeys, &keyboard, commands, BuildTarget::tulvoDirect);
    // The panel and pin shortcuts off, the others at their defaults.
    HotkeySettings settings;
    settings.openPanel.reset();
    settings.pinFirstItem.reset();
    settings.doubleTapModifier = DoubleTapModifier::command;
    hotkeys.registerFromSettings(settings);
    ASSERT_TRUE(hotkeys.isDoubleTapActive());
    const auto keyToken = keyboard.install(GlobalKeyboardMonitor::keyDown, [&](const auto&) { ++keys; });
    ASSERT_TRUE(keyToken);

    // Ctrl, a letter, Ctrl: the letter cancels. The letter's report shows the first two arrived.
    ASSERT_TRUE(xdotoolKey("ctrl"));
    ASSERT_TRUE(xdotoolKey("x"));
    ASSERT_TRUE(waitUntil([&] {
        queue->runPending();
        return keys >= 1;
    }));
    ASSERT_TRUE(xdotoolKey("ctrl"));
    ASSERT_TRUE(xdotoolKey("y"));
    ASSERT_TRUE(waitUntil([&] {
        queue->runPending();
        return keys >= 2;
    }));
    EXPECT_EQ(toggles, 0);

    // Two presses on the same (manual) instant.
    ASSERT_TRUE(xdotoolKey("ctrl"));
    ASSERT_TRUE(xdotoolKey("Control_R"));
    ASSERT_TRUE(waitUntil([&] {
        queue->runPending();
        return toggles >= 1;
    }));
    keyboard.remove(*keyToken);
}

// Another client holds Ctrl+Shift+V as the shortcuts register (an instance still quitting): the open
// shortcut is refused, tried again later while the other holds it, and taken once it has gone.
TEST_F(X11HotKeysTest, AShortcutAnotherClientHoldsIsTakenOnceThatClientLetsGo)
{
    auto holder = std::make_unique<OtherClient>();
    ASSERT_TRUE(holder->connected());
    const xcb_keycode_t v = holder->keycodeOf(kKeysymV);
    ASSERT_NE(v, 0);
    ASSERT_TRUE(holder->grabCtrlShift(v));

    int toggles = 0;
    CommandRegistry commands;
    const Subscription toggle = commands.add(openPanelCommand([&] { ++toggles; }));
    hotKeys->setPressedHandler({});
    GlobalHotkeys hotkeys(*hotKeys, nullptr, commands, queue, BuildTarget::tulvoDirect);
    HotkeySettings settings;
    settings.openPanel = HotkeySettings::kDefaultOpenPanelHotkey;
    settings.pinFirstItem.reset();
    hotkeys.registerFromSettings(settings);
    ASSERT_EQ(hotkeys.status(HotkeyAction::openPanel), HotkeyStatus::refused);

    clock->advance(GlobalHotkeys::kRefusedRetrySeconds);
    EXPECT_EQ(hotkeys.status(HotkeyAction::openPanel), HotkeyStatus::refused);

    // The holder quits: its grabs go with its connection.
    holder.reset();
    ASSERT_TRUE(waitUntil([&] {
        clock->advance(GlobalHotkeys::kRefusedRetrySeconds);
        return hotkeys.status(HotkeyAction::openPanel) == HotkeyStatus::registered;
    }));
    ASSERT_TRUE(xdotoolKey("ctrl+shift+v"));
    ASSERT_TRUE(waitUntil([&] {
        queue->runPending();
        return toggles >= 1;
    }));
}

} // namespace tulvo::x11_hot_keys_test
