#include "platform/desktop/DesktopEntries.h"
#include "platform/x11/OwnKeyEvents.h"
#include "platform/x11/X11ApplicationControl.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11EventPoster.h"
#include "platform/x11/X11InputWatcher.h"
#include "platform/x11/X11KeyMonitor.h"

#include "fakes/ManualMainQueue.h"
#include "fakes/XvfbSession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <span>
#include <thread>

namespace tulvo::x11_keys_test {

// A key press as an application receives it.
struct ReceivedKey {
    std::uint32_t keysym = 0;
    std::uint16_t state = 0;
    QString text;
};

// A top-level window of its own client with a WM_CLASS and a _NET_WM_PID of the test's choice; it
// records the key presses it receives and translates them as an XKB-aware application does.
class ProbeWindow {
public:
    static std::unique_ptr<ProbeWindow> show(const QString& windowClass, std::uint32_t pid)
    {
        std::unique_ptr<ProbeWindow> probe(new ProbeWindow);
        probe->m_conn = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(probe->m_conn)) return nullptr;
        xcb_connection_t* conn = probe->m_conn;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
        probe->m_window = xcb_generate_id(conn);
        const uint32_t mask = XCB_EVENT_MASK_KEY_PRESS;
        xcb_create_window(conn, XCB_COPY_FROM_PARENT, probe->m_window, screen->root, 20, 20, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &mask);
        const QByteArray names = windowClass.toLower().toLatin1() + '\0' + windowClass.toLatin1() + '\0';
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, probe->m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                            8, uint32_t(names.size()), names.constData());
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, probe->m_window, probe->intern("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &pid);
        probe->m_wakeUp = probe->intern("PROBE_WAKE_UP");
        // Wake-up messages go to a window of their own, which outlives close().
        probe->m_wakeWindow = xcb_generate_id(conn);
        xcb_create_window(conn, 0, probe->m_wakeWindow, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (!xkb_x11_setup_xkb_extension(conn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                         XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr,
                                         nullptr))
            return nullptr;
        probe->m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        xcb_map_window(conn, probe->m_window);
        xcb_flush(conn);
        ProbeWindow* raw = probe.get();
        probe->m_thread = std::thread([raw] { raw->run(); });
        return probe;
    }

    ~ProbeWindow()
    {
        if (m_thread.joinable()) {
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = m_wakeWindow;
            message.type = m_wakeUp;
            xcb_send_event(m_conn, 0, m_wakeWindow, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&message));
            xcb_flush(m_conn);
            m_thread.join();
        }
        if (m_context) xkb_context_unref(m_context);
        xcb_disconnect(m_conn);
    }

    std::uint32_t window() const { return m_window; }
    QString id() const { return QString::number(m_window); }

    std::vector<ReceivedKey> keys() const
    {
        std::lock_guard guard(m_mutex);
        return m_keys;
    }

    QString typedText() const
    {
        QString text;
        for (const ReceivedKey& key : keys())
            text += key.text;
        return text;
    }

    // Removes the window, as its application closing it.
    void close()
    {
        xcb_destroy_window(m_conn, m_window);
        xcb_flush(m_conn);
    }

private:
    ProbeWindow() = default;

    xcb_atom_t intern(const char* name) const
    {
        auto* reply = xcb_intern_atom_reply(
            m_conn, xcb_intern_atom(m_conn, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    void record(const xcb_key_press_event_t& press)
    {
        // The keymap as it is now: typing tools change it for the characters they type.
        const int32_t device = xkb_x11_get_core_keyboard_device_id(m_conn);
        xkb_keymap* keymap =
            xkb_x11_keymap_new_from_device(m_context, m_conn, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (!keymap) return;
        xkb_state* state = xkb_state_new(keymap);
        xkb_state_update_mask(state, press.state & 0xff, 0, 0, 0, 0, (press.state >> 13) & 0x3);
        ReceivedKey key;
        key.keysym = xkb_state_key_get_one_sym(state, press.detail);
        // Modifier keys type nothing; only the state of the keys they modify matters here.
        if (key.keysym >= XKB_KEY_Shift_L && key.keysym <= XKB_KEY_Hyper_R) {
            xkb_state_unref(state);
            xkb_keymap_unref(keymap);
            return;
        }
        key.state = press.state;
        char text[64] = {};
        if (xkb_state_key_get_utf8(state, press.detail, text, sizeof(text)) > 0)
            key.text = QString::fromUtf8(text);
        xkb_state_unref(state);
        xkb_keymap_unref(keymap);
        std::lock_guard guard(m_mutex);
        m_keys.push_back(key);
    }

    void run()
    {
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_conn)) {
            const uint8_t type = event->response_type & 0x7f;
            const bool wakeUp = type == XCB_CLIENT_MESSAGE &&
                                reinterpret_cast<xcb_client_message_event_t*>(event)->type == m_wakeUp;
            if (type == XCB_KEY_PRESS) record(*reinterpret_cast<xcb_key_press_event_t*>(event));
            std::free(event);
            if (wakeUp) return;
        }
    }

    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_window_t m_wakeWindow = XCB_WINDOW_NONE;
    xcb_atom_t m_wakeUp = XCB_ATOM_NONE;
    xkb_context* m_context = nullptr;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<ReceivedKey> m_keys;
};

// How many key codes of the keymap carry `keysym`.
int keyCodesWith(std::uint32_t keysym)
{
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    const xcb_setup_t* setup = xcb_get_setup(conn);
    auto* reply = xcb_get_keyboard_mapping_reply(
        conn,
        xcb_get_keyboard_mapping(conn, setup->min_keycode,
                                 uint8_t(setup->max_keycode - setup->min_keycode + 1)),
        nullptr);
    int count = 0;
    if (reply) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        const int perKeyCode = std::max<int>(reply->keysyms_per_keycode, 1);
        const int length = xcb_get_keyboard_mapping_keysyms_length(reply);
        for (int key = 0; key < length / perKeyCode; ++key)
            count += std::ranges::count(std::span(syms + key * perKeyCode, size_t(perKeyCode)), keysym) > 0;
    }
    std::free(reply);
    xcb_disconnect(conn);
    return count;
}

// The first key code whose first symbol is `keysym`; 0 when none.
xcb_keycode_t keyCodeOf(xcb_connection_t* conn, xcb_keysym_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(conn);
    auto* reply = xcb_get_keyboard_mapping_reply(
        conn,
        xcb_get_keyboard_mapping(conn, setup->min_keycode,
                                 uint8_t(setup->max_keycode - setup->min_keycode + 1)),
        nullptr);
    xcb_keycode_t found = 0;
    if (reply && reply->keysyms_per_keycode > 0) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        const int length = xcb_get_keyboard_mapping_keysyms_length(reply);
        for (int key = 0; key < length / reply->keysyms_per_keycode && found == 0; ++key)
            if (syms[key * reply->keysyms_per_keycode] == keysym)
                found = xcb_keycode_t(setup->min_keycode + key);
    }
    std::free(reply);
    return found;
}

// Turns the server's key repeat on or off.
void setAutoRepeat(bool on)
{
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    const std::uint32_t mode = on ? XCB_AUTO_REPEAT_MODE_ON : XCB_AUTO_REPEAT_MODE_OFF;
    std::free(
        xcb_request_check(conn, xcb_change_keyboard_control_checked(conn, XCB_KB_AUTO_REPEAT_MODE, &mode)));
    xcb_disconnect(conn);
}

// How many keys are down on the keyboard now.
int keysDownNow()
{
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    auto* reply = xcb_query_keymap_reply(conn, xcb_query_keymap(conn), nullptr);
    int count = 0;
    if (reply)
        for (const std::uint8_t bits : reply->keys)
            count += std::popcount(bits);
    std::free(reply);
    xcb_disconnect(conn);
    return count;
}

// The tests share one X server, with no window left when each starts; time stands still, so notes of
// own posts never expire.
class X11KeysTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { x11.end(); }

    void SetUp() override
    {
        auto session = x11.acquire();
        ASSERT_TRUE(session) << session.error().toStdString();
        auto display = X11Connection::open();
        ASSERT_TRUE(display) << display.error().description().toStdString();
        // The poster and the application control share one connection, as in the application.
        poster = X11EventPoster::open(*display, clock, queue, ownEvents);
        inputWatcher = std::make_shared<X11InputWatcher>(*display);
        auto control = X11ApplicationControl::open(*display, entries);
        ASSERT_TRUE(control) << control.error().description().toStdString();
        this->control = std::move(*control);
    }

    // Has xdotool activate the window until it is active with the focus: a window manager that is
    // still starting up may drop the first request.
    bool activateWithXdotool(const ProbeWindow& window, std::int32_t pid)
    {
        const RunningApplication app{pid, {}, {}, window.window()};
        return activateWindow(window.id(), [&] { return control->isActive(app); });
    }

    std::unique_ptr<ProbeWindow> focusedProbe()
    {
        auto probe = ProbeWindow::show("TulvoProbe", std::uint32_t(::getpid()));
        EXPECT_TRUE(probe);
        if (!probe) return nullptr;
        EXPECT_TRUE(activateWithXdotool(*probe, ::getpid()));
        return probe;
    }

    void press(std::uint16_t keyCode, std::uint64_t flags = 0, std::int64_t tag = 0,
               EventTapLocation location = EventTapLocation::annotatedSession)
    {
        poster->post({true, keyCode, flags, {}, tag}, location);
        poster->post({false, keyCode, flags, {}, tag}, location);
    }

    void type(const QString& text, std::int64_t tag = 0,
              EventTapLocation location = EventTapLocation::annotatedSession)
    {
        poster->post({true, 0, 0, text, tag}, location);
        poster->post({false, 0, 0, text, tag}, location);
    }

    // Runs what the watcher delivered until `count` events have arrived.
    bool observedReaches(size_t count)
    {
        return waitUntil([&] {
            queue->runPending();
            return observed.size() >= count;
        });
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualMainQueue> queue = std::make_shared<ManualMainQueue>(clock);
    // What the poster and the watchers share, as in the application.
    OwnKeyEvents ownEvents;
    QTemporaryDir dataHome;
    std::shared_ptr<DesktopEntries> entries =
        std::make_shared<DesktopEntries>(QStringList{dataHome.filePath("applications")}, QString());
    static inline SuiteXvfbSession x11;
    std::unique_ptr<X11EventPoster> poster;
    std::shared_ptr<X11InputWatcher> inputWatcher;
    std::unique_ptr<X11ApplicationControl> control;
    std::vector<ObservedEvent> observed;
};

TEST_F(X11KeysTest, PostedKeysReachTheFocusedWindow)
{
    EXPECT_TRUE(poster->preflightPostEventAccess());
    const auto probe = focusedProbe();
    ASSERT_TRUE(probe);

    press(KeyCodes::deleteBackward);
    ASSERT_TRUE(waitUntil([&] { return probe->keys().size() >= 1; }));
    EXPECT_EQ(probe->keys()[0].keysym, 0xff08u); // BackSpace
    EXPECT_EQ(probe->keys()[0].state & 0xff, 0);

    // Characters the layout lacks go through spare key codes.
    const QString text = QStringLiteral("héllo→✓ A\n");
    type(text);
    ASSERT_TRUE(waitUntil([&] { return probe->typedText().size() >= 1 + text.size(); }))
        << probe->typedText().toStdString();
    EXPECT_EQ(probe->typedText().mid(1), QString(text).replace(u'\n', u'\r'));

    // Command-V arrives as Ctrl+V; the modifier is released again.
    const size_t before = probe->keys().size();
    press(KeyCodes::v, KeyFlags::command);
    press(KeyCodes::v);
    ASSERT_TRUE(waitUntil([&] { return probe->keys().size() >= before + 2; }));
    EXPECT_EQ(probe->keys()[before].keysym, std::uint32_t('v'));
    EXPECT_EQ(probe->keys()[before].state & 0xff, XCB_MOD_MASK_CONTROL);
    EXPECT_EQ(probe->keys()[before + 1].state & 0xff, 0);
    EXPECT_EQ(probe->keys()[before + 1].text, "v");

    // A key code the table lacks is dropped.
    press(10);
    press(KeyCodes::space);
    ASSERT_TRUE(waitUntil([&] { return probe->keys().size() >= before + 3; }));
    EXPECT_EQ(probe->keys().back().keysym, std::uint32_t(' '));
    EXPECT_EQ(probe->keys().size(), before + 3);
}

TEST_F(X11KeysTest, SpareKeyCodesAreEmptiedAfterThePost)
{
    const auto probe = focusedProbe();
    ASSERT_TRUE(probe);
    type("✓");
    ASSERT_TRUE(waitUntil([&] { return probe->typedText() == "✓"; }));
    const std::uint32_t spareKeysym = probe->keys()[0].keysym;
    EXPECT_EQ(spareKeysym, 0x01002713u);

    // The keymap holds the character until the restore delay has passed on the main queue.
    EXPECT_EQ(keyCodesWith(spareKeysym), 1);
    clock->advance(X11EventPoster::kRestoreMappingDelay - 0.1);
    EXPECT_EQ(keyCodesWith(spareKeysym), 1);
    clock->advance(0.1);
    EXPECT_EQ(keyCodesWith(spareKeysym), 0);
    // Typing it again maps a spare key again and still works.
    type("✓✓");
    ASSERT_TRUE(waitUntil([&] { return probe->typedText() == "✓✓✓"; })) << probe->typedText().toStdString();
}

TEST_F(X11KeysTest, TheWatcherReportsTypingClicksAndModifiers)
{
    const auto probe = focusedProbe();
    ASSERT_TRUE(probe);
    X11KeyMonitor monitor(queue, inputWatcher, clock, ownEvents);
    ASSERT_TRUE(monitor.start([&](const ObservedEvent& event) { observed.push_back(event); }));
    EXPECT_FALSE(monitor.isSecureEventInputEnabled());

    // Someone else's typing carries no tag.
    ASSERT_TRUE(runChild("xdotool", {"type", "--delay", "20", "aB"}).exitCode == 0);
    ASSERT_TRUE(observedReaches(2));
    EXPECT_EQ(observed[0], (ObservedEvent{ObservedEvent::Type::keyDown, 0, 0, "a", 0}));
    EXPECT_EQ(observed[1], (ObservedEvent{ObservedEvent::Type::keyDown, 11, KeyFlags::shift, "B", 0}));

    // Ctrl held down: the Command flag (the Ctrl press itself is no key-down report).
    ASSERT_TRUE(runChild("xdotool", {"key", "ctrl+c"}).exitCode == 0);
    ASSERT_TRUE(observedReaches(3));
    EXPECT_EQ(observed[2].type, ObservedEvent::Type::keyDown);
    EXPECT_EQ(observed[2].keyCode, 8);
    EXPECT_EQ(observed[2].flags, KeyFlags::command);
    EXPECT_EQ(observed[2].userData, 0);

    ASSERT_TRUE(runChild("xdotool", {"key", "Return", "Left"}).exitCode == 0);
    ASSERT_TRUE(observedReaches(5));
    EXPECT_EQ(observed[3].keyCode, KeyCodes::returnKey);
    EXPECT_EQ(observed[4].keyCode, KeyCodes::leftArrow);

    ASSERT_TRUE(runChild("xdotool", {"click", "1"}).exitCode == 0);
    ASSERT_TRUE(observedReaches(6));
    EXPECT_EQ(observed[5], (ObservedEvent{ObservedEvent::Type::mouseDown, 0, 0, {}, 0}));

    // Scrolling is no click; a key after it shows nothing came in between.
    ASSERT_TRUE(runChild("xdotool", {"click", "4", "key", "F1"}).exitCode == 0);
    ASSERT_TRUE(observedReaches(7));
    EXPECT_EQ(observed[6].keyCode, 122);
}

TEST_F(X11KeysTest, TheWatcherTellsOwnPostsByTheirTag)
{
    const auto probe = focusedProbe();
    ASSERT_TRUE(probe);
    X11KeyMonitor monitor(queue, inputWatcher, clock, ownEvents);
    ASSERT_TRUE(monitor.start([&](const ObservedEvent& event) { observed.push_back(event); }));

    // Posts at the session location are seen with their tag.
    press(KeyCodes::deleteBackward, 0, EventTags::expansion, EventTapLocation::session);
    type("é", EventTags::routing, EventTapLocation::session);
    press(KeyCodes::v, KeyFlags::command, EventTags::pasteQueue, EventTapLocation::session);
    ASSERT_TRUE(observedReaches(3));
    EXPECT_EQ(observed[0], (ObservedEvent{ObservedEvent::Type::keyDown, KeyCodes::deleteBackward, 0, "\b",
                                          EventTags::expansion}));
    EXPECT_EQ(observed[1].text, "é");
    EXPECT_EQ(observed[1].userData, EventTags::routing);
    EXPECT_EQ(observed[2].keyCode, KeyCodes::v);
    EXPECT_EQ(observed[2].flags, KeyFlags::command);
    EXPECT_EQ(observed[2].userData, EventTags::pasteQueue);

    // Posts at the annotated session location pass behind the watcher; the user's key after them
    // is the next report, untagged.
    press(KeyCodes::deleteBackward, 0, EventTags::expansion);
    type("xyz");
    ASSERT_TRUE(runChild("xdotool", {"key", "q"}).exitCode == 0);
    ASSERT_TRUE(observedReaches(4));
    EXPECT_EQ(observed[3], (ObservedEvent{ObservedEvent::Type::keyDown, 12, 0, "q", 0}));
    ASSERT_TRUE(waitUntil([&] { return probe->typedText().endsWith("xyzq"); }));
    queue->runPending();
    EXPECT_EQ(observed.size(), 4u);

    // Nothing is delivered after stop, not even what was already on its way.
    press(KeyCodes::space, 0, 0, EventTapLocation::session);
    ASSERT_TRUE(waitUntil([&] { return clock->pendingWorkCount() >= 1; }));
    monitor.stop();
    queue->runPending();
    EXPECT_EQ(observed.size(), 4u);
}

// Another program types (xdotool) while the poster holds the user's keys: those keys arrive after
// everything posted meanwhile, in order, and the watcher reports each of them once.
TEST_F(X11KeysTest, KeysTypedWhileHeldArriveAfterThePostedOnes)
{
    const auto probe = focusedProbe();
    ASSERT_TRUE(probe);
    X11KeyMonitor monitor(queue, inputWatcher, clock, ownEvents);
    ASSERT_TRUE(monitor.start([&](const ObservedEvent& event) { observed.push_back(event); }));

    ASSERT_TRUE(poster->holdUserKeys());
    EXPECT_TRUE(poster->isHoldingUserKeys());
    // Holds nest.
    ASSERT_TRUE(poster->holdUserKeys());
    ASSERT_EQ(runChild("xdotool", {"type", "--delay", "0", "xy"}).exitCode, 0);
    // The user's keys were handled by the server before these: arriving first, they would lead.
    press(KeyCodes::deleteBackward);
    type("ab");
    ASSERT_TRUE(waitUntil([&] { return probe->keys().size() >= 3; }));
    EXPECT_EQ(probe->typedText(), "\bab");
    poster->releaseUserKeys();
    EXPECT_TRUE(poster->isHoldingUserKeys());
    poster->releaseUserKeys();
    EXPECT_FALSE(poster->isHoldingUserKeys());
    ASSERT_TRUE(waitUntil([&] { return probe->keys().size() >= 5; }));
    EXPECT_EQ(probe->typedText(), "\babxy");

    // The watcher saw x and y when they were typed, and not again when they were sent on; a key
    // typed after shows that nothing else is on its way.
    ASSERT_EQ(runChild("xdotool", {"key", "q"}).exitCode, 0);
    ASSERT_TRUE(observedReaches(3));
    ASSERT_TRUE(waitUntil([&] { return probe->typedText().endsWith("q"); }));
    queue->runPending();
    QStringList reported;
    for (const ObservedEvent& event : observed)
        reported << event.text;
    EXPECT_EQ(reported, (QStringList{"x", "y", "q"}));
}

// A posted character whose key the user holds down would be dropped by the server (a second press
// of a key that is down), and its release would end the user's press.
TEST_F(X11KeysTest, APostedKeyThatTheUserHoldsIsNotLost)
{
    const auto probe = focusedProbe();
    ASSERT_TRUE(probe);
    ASSERT_TRUE(poster->holdUserKeys());
    ASSERT_EQ(runChild("xdotool", {"keydown", "space"}).exitCode, 0);
    type("a b");
    press(KeyCodes::space);
    ASSERT_TRUE(waitUntil([&] { return probe->keys().size() >= 4; }));
    EXPECT_EQ(probe->typedText(), "a b ");
    ASSERT_EQ(runChild("xdotool", {"keyup", "space"}).exitCode, 0);
    poster->releaseUserKeys();
    // The user's space goes out once the server has seen it released, after the posted text.
    ASSERT_TRUE(waitUntil([&] {
        clock->advance(X11EventPoster::kKeyDownPoll / 4);
        return probe->keys().size() >= 5;
    }));
    EXPECT_EQ(probe->typedText(), "a b  ");
    EXPECT_FALSE(poster->isHoldingUserKeys());
    // Each posted key-up released the key its key-down pressed.
    EXPECT_EQ(keysDownNow(), 0);
}

TEST_F(X11KeysTest, AKeyStillDownAtTheEndOfAHoldIsWaitedFor)
{
    const auto probe = focusedProbe();
    ASSERT_TRUE(probe);
    ASSERT_TRUE(poster->holdUserKeys());
    ASSERT_EQ(runChild("xdotool", {"keydown", "k"}).exitCode, 0);
    type("a");
    ASSERT_TRUE(waitUntil([&] { return probe->keys().size() >= 1; }));
    poster->releaseUserKeys();
    // Sent now, its press would be dropped: k is still down.
    EXPECT_TRUE(poster->isHoldingUserKeys());
    ASSERT_EQ(runChild("xdotool", {"keyup", "k"}).exitCode, 0);
    ASSERT_TRUE(waitUntil([&] {
        clock->advance(X11EventPoster::kKeyDownPoll / 4);
        return !poster->isHoldingUserKeys();
    }));
    ASSERT_TRUE(waitUntil([&] { return probe->keys().size() >= 2; }));
    EXPECT_EQ(probe->typedText(), "ak");

    // One that is never released is waited for only so long.
    ASSERT_TRUE(poster->holdUserKeys());
    ASSERT_EQ(runChild("xdotool", {"keydown", "j"}).exitCode, 0);
    poster->releaseUserKeys();
    EXPECT_TRUE(poster->isHoldingUserKeys());
    for (double waited = 0; waited < X11EventPoster::kMaxKeyDownWait + 0.1;
         waited += X11EventPoster::kKeyDownPoll)
        clock->advance(X11EventPoster::kKeyDownPoll);
    EXPECT_FALSE(poster->isHoldingUserKeys());
    ASSERT_EQ(runChild("xdotool", {"keyup", "j"}).exitCode, 0);
}

// A key the user presses during a hold and still holds when the held keys go out (pressed after the
// last look, or held past the wait) cannot have its press sent on: the server would drop it as a
// second press of a key that is down. It reaches the window all the same, once, in its place.
TEST_F(X11KeysTest, AKeyStillDownWhenTheHeldKeysGoOutStillReachesTheWindow)
{
    const auto probe = focusedProbe();
    ASSERT_TRUE(probe);
    // The keys stay down for a while here: the server's repeats of them would be typed too.
    setAutoRepeat(false);
    const auto repeatBack = qScopeGuard([] { setAutoRepeat(true); });
    struct HeldDown {
        const char* typedBefore; // and released during the hold
        const char* keys;
        const char* typed;
    };
    for (const auto& [typedBefore, keys, typed] : {HeldDown{"a", "j", "aj"}, HeldDown{"", "shift+k", "K"}}) {
        SCOPED_TRACE(keys);
        const QString before = probe->typedText();
        ASSERT_TRUE(poster->holdUserKeys());
        if (*typedBefore) {
            ASSERT_EQ(runChild("xdotool", {"type", "--delay", "0", typedBefore}).exitCode, 0);
        }
        ASSERT_EQ(runChild("xdotool", {"keydown", keys}).exitCode, 0);
        poster->releaseUserKeys();
        for (double waited = 0; waited < X11EventPoster::kMaxKeyDownWait + 0.1;
             waited += X11EventPoster::kKeyDownPoll)
            clock->advance(X11EventPoster::kKeyDownPoll);
        EXPECT_FALSE(poster->isHoldingUserKeys());
        const QString expected = before + QString::fromLatin1(typed);
        ASSERT_TRUE(waitUntil([&] { return probe->typedText() == expected; }))
            << probe->typedText().toStdString();
        ASSERT_EQ(runChild("xdotool", {"keyup", keys}).exitCode, 0);
        // Nothing else of it comes: a key typed now is the next the window gets.
        ASSERT_EQ(runChild("xdotool", {"type", "q"}).exitCode, 0);
        ASSERT_TRUE(waitUntil([&] { return probe->typedText() == expected + u"q"_qs; }))
            << probe->typedText().toStdString();
        EXPECT_EQ(keysDownNow(), 0);
    }
}

// Another program that posts a key the moment the keyboard is free again (a typing tool, an
// on-screen keyboard) gets it to the window after the held keys, never ahead of them.
TEST_F(X11KeysTest, AKeyPostedAsTheHoldEndsComesAfterTheHeldOnes)
{
    const auto probe = focusedProbe();
    ASSERT_TRUE(probe);
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const auto disconnect = qScopeGuard([&] { xcb_disconnect(other); });
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    const xcb_keycode_t z = keyCodeOf(other, 'z');
    ASSERT_NE(z, 0);

    ASSERT_TRUE(poster->holdUserKeys());
    ASSERT_EQ(runChild("xdotool", {"type", "--delay", "0", "ab"}).exitCode, 0);
    // The other program can take the keyboard only once the hold has let go of it; it lets go
    // again and posts its key at once.
    std::thread typist([&] {
        for (;;) {
            auto* reply = xcb_grab_keyboard_reply(
                other,
                xcb_grab_keyboard(other, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                nullptr);
            const bool grabbed = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
            std::free(reply);
            if (grabbed || xcb_connection_has_error(other)) break;
        }
        xcb_ungrab_keyboard(other, XCB_CURRENT_TIME);
        xcb_test_fake_input(other, XCB_KEY_PRESS, z, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        xcb_test_fake_input(other, XCB_KEY_RELEASE, z, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    });
    poster->releaseUserKeys();
    typist.join();
    ASSERT_TRUE(waitUntil([&] { return probe->typedText().size() >= 3; }))
        << probe->typedText().toStdString();
    EXPECT_EQ(probe->typedText(), "abz");
}

// Another program types the very keys the poster types (a typing tool, an on-screen keyboard, both
// on the one XTEST keyboard) while the user's keys are held. A press of a key that is down is
// dropped by the server: were the other program's press to come between the poster's look at the
// keys down and its own press, the posted character would be lost. Every character of both arrives.
TEST_F(X11KeysTest, TextPostedWhileAnotherProgramTypesTheSameKeysLosesNothing)
{
    const auto probe = focusedProbe();
    ASSERT_TRUE(probe);
    // The other program's key is down only for an instant; a repeat of it would be one more press.
    setAutoRepeat(false);
    const auto repeatBack = qScopeGuard([] { setAutoRepeat(true); });
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const auto disconnect = qScopeGuard([&] { xcb_disconnect(other); });
    const xcb_keycode_t n = keyCodeOf(other, 'n');
    ASSERT_NE(n, 0);

    ASSERT_TRUE(poster->holdUserKeys());
    std::atomic<bool> stop = false;
    int typedByOther = 0;
    std::thread typist([&] {
        while (!stop && !xcb_connection_has_error(other)) {
            for (const std::uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
                xcb_test_fake_input(other, type, n, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
                std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
            }
            ++typedByOther;
        }
    });
    const QString posted = u"nan"_qs;
    constexpr int kPosts = 40;
    for (int i = 0; i < kPosts; ++i)
        type(posted);
    stop = true;
    typist.join();
    poster->releaseUserKeys();
    ASSERT_TRUE(waitUntil([&] {
        clock->advance(X11EventPoster::kKeyDownPoll / 4);
        return !poster->isHoldingUserKeys();
    }));

    // What was posted comes first, then the other program's keys, held meanwhile.
    const QString expected = posted.repeated(kPosts) + QString(typedByOther, u'n');
    ASSERT_EQ(runChild("xdotool", {"type", "q"}).exitCode, 0);
    ASSERT_TRUE(waitUntil([&] { return probe->typedText().endsWith(u'q'); }))
        << probe->typedText().toStdString();
    EXPECT_EQ(probe->typedText().toStdString(), (expected + u'q').toStdString());
    EXPECT_EQ(keysDownNow(), 0);
}

TEST_F(X11KeysTest, AHoldEndsByItselfAndTellsTheHeldModifiers)
{
    const auto probe = focusedProbe();
    ASSERT_TRUE(probe);
    ASSERT_TRUE(poster->holdUserKeys());
    ASSERT_EQ(runChild("xdotool", {"keydown", "ctrl"}).exitCode, 0);
    EXPECT_EQ(poster->modifiersHeldDown(), KeyFlags::command);
    ASSERT_EQ(runChild("xdotool", {"keyup", "ctrl", "type", "z"}).exitCode, 0);
    EXPECT_EQ(poster->modifiersHeldDown(), 0u);
    // A holder that never lets go: the keyboard comes back all the same.
    clock->advance(X11EventPoster::kMaxHoldSeconds);
    EXPECT_FALSE(poster->isHoldingUserKeys());
    ASSERT_TRUE(waitUntil([&] { return probe->typedText() == "z"; })) << probe->typedText().toStdString();
    // A release more than there were holds is harmless.
    ASSERT_TRUE(poster->holdUserKeys());
    poster->releaseUserKeys();
    poster->releaseUserKeys();
    EXPECT_FALSE(poster->isHoldingUserKeys());
}

// The hold's marker reaches the watcher among the user's keys, after the ones the focused window
// got before the hold and the ones the hold received before the marker; the poster counts the
// latter. The marker itself reaches no window.
TEST_F(X11KeysTest, AHoldMarkerTellsTheKeysTypedBeforeTheHoldFromTheHeldOnes)
{
    const auto probe = focusedProbe();
    ASSERT_TRUE(probe);
    X11KeyMonitor monitor(queue, inputWatcher, clock, ownEvents);
    ASSERT_TRUE(monitor.start([&](const ObservedEvent& event) { observed.push_back(event); }));

    EXPECT_FALSE(poster->postHoldMarker());
    ASSERT_EQ(runChild("xdotool", {"type", "--delay", "0", "ab"}).exitCode, 0);
    ASSERT_TRUE(poster->holdUserKeys());
    // Held before the marker, Shift of the capital not counted.
    ASSERT_EQ(runChild("xdotool", {"type", "--delay", "0", "Cd"}).exitCode, 0);
    EXPECT_EQ(poster->keysHeldBeforeMarker(), std::nullopt);
    ASSERT_TRUE(poster->postHoldMarker());
    ASSERT_EQ(runChild("xdotool", {"type", "--delay", "0", "e"}).exitCode, 0);
    ASSERT_TRUE(observedReaches(6));
    QStringList seen;
    for (const ObservedEvent& event : observed)
        seen << (event.userData == EventTags::holdMarker ? u"marker"_qs : event.text);
    EXPECT_EQ(seen, (QStringList{"a", "b", "C", "d", "marker", "e"}));
    EXPECT_EQ(poster->keysHeldBeforeMarker(), 2);

    poster->releaseUserKeys();
    ASSERT_TRUE(waitUntil([&] { return probe->typedText() == "abCde"; })) << probe->typedText().toStdString();
    // The next hold has a marker of its own.
    ASSERT_TRUE(poster->holdUserKeys());
    EXPECT_EQ(poster->keysHeldBeforeMarker(), std::nullopt);
    poster->releaseUserKeys();
}

TEST_F(X11KeysTest, ApplicationControlFollowsTheActiveWindow)
{
    QProcess other;
    other.start("sleep", {"60"});
    ASSERT_TRUE(other.waitForStarted());
    const auto otherPid = std::int32_t(other.processId());

    ASSERT_TRUE(QDir().mkpath(dataHome.filePath("applications")));
    QFile entry(dataHome.filePath("applications/org.example.Beta.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Beta Editor\nStartupWMClass=TulvoBeta\n");
    entry.close();

    const auto alpha = ProbeWindow::show("TulvoAlpha", std::uint32_t(::getpid()));
    const auto beta = ProbeWindow::show("TulvoBeta", std::uint32_t(otherPid));
    ASSERT_TRUE(alpha && beta);
    // The window manager may focus a window as it takes it in. Beta, mapped last, is made active first:
    // once it is, both windows are taken in, and no such focus change can follow Alpha's activation.
    ASSERT_TRUE(activateWithXdotool(*beta, otherPid));
    ASSERT_TRUE(activateWithXdotool(*alpha, ::getpid()));

    const RunningApplication alphaApp{::getpid(), QString("TulvoAlpha"), QString("TulvoAlpha"),
                                      alpha->window()};
    ASSERT_TRUE(waitUntil([&] { return control->frontmostApplication() == alphaApp; }));
    EXPECT_TRUE(control->isActive(alphaApp));
    EXPECT_EQ(control->focusedApplicationProcessID(), ::getpid());
    EXPECT_EQ(control->ownProcessID(), ::getpid());
    EXPECT_TRUE(control->isAccessibilityTrusted());

    // Activated by process alone: its window is found.
    const RunningApplication betaByProcess{otherPid, {}, {}, 0};
    EXPECT_FALSE(control->isActive(betaByProcess));
    control->activate(betaByProcess);
    const RunningApplication betaApp{otherPid, QString("org.example.Beta"), QString("Beta Editor"),
                                     beta->window()};
    ASSERT_TRUE(waitUntil([&] { return control->frontmostApplication() == betaApp; }))
        << control->frontmostApplication().value_or(RunningApplication{}).processID;
    EXPECT_TRUE(waitUntil([&] { return control->isActive(betaByProcess); }));
    EXPECT_FALSE(control->isActive(alphaApp));
    EXPECT_EQ(control->focusedApplicationProcessID(), otherPid);

    // And back by its window.
    control->activate(alphaApp);
    EXPECT_TRUE(waitUntil([&] { return control->isActive(alphaApp); }));
    EXPECT_FALSE(control->isActive(betaApp));

    EXPECT_FALSE(control->isTerminated(alphaApp));
    EXPECT_FALSE(control->isTerminated(betaApp));
    other.kill();
    other.waitForFinished();
    EXPECT_TRUE(control->isTerminated(betaApp));
    alpha->close();
    EXPECT_TRUE(waitUntil([&] { return control->isTerminated(alphaApp); }));
    EXPECT_TRUE(control->isTerminated(RunningApplication{}));
}

TEST(X11KeysOpen, TheWatcherDoesNotStartWithoutADisplay)
{
    OwnKeyEvents ownEvents;
    X11KeyMonitor monitor(std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>()), nullptr, {},
                          ownEvents);
    EXPECT_FALSE(monitor.start([](const ObservedEvent&) {}));
}

} // namespace tulvo::x11_keys_test
