#include "platform/x11/X11PasteKeyGrab.h"

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "platform/SyntheticEvents.h"
#include "platform/x11/KeyCodeTable.h"
#include "platform/x11/OwnKeyEvents.h"
#include "platform/x11/XcbSupport.h"

#include <xcb/xinput.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace tulvo {

namespace x11_paste_key_grab_detail {

constexpr std::uint32_t kKeysymV = 0x76;
constexpr std::uint32_t kNumLockKeysym = 0xff7f;
// The V key's position on a PC keyboard (evdev key codes as X uses them).
constexpr xcb_keycode_t kVPositionKeycode = 55;
constexpr std::uint16_t kUnknownKeyCode = 0xffff;
// Ctrl+V and Ctrl+Shift+V.
constexpr std::uint16_t kGrabbedModifiers[] = {XCB_MOD_MASK_CONTROL,
                                               XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT};

// One press the keyboard waits on; whoever decides it first answers the server.
struct Pending {
    std::atomic<bool> resolved{false};
};

} // namespace x11_paste_key_grab_detail

struct X11PasteKeyGrab::Session {
    using Pending = x11_paste_key_grab_detail::Pending;

    xcb_support::Connection connection;
    xcb_window_t root = XCB_WINDOW_NONE;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<const Clock> clock;
    OwnKeyEvents* ownEvents = nullptr;
    OwnKeyEvents::SubscriberID subscriber = 0;
    std::uint8_t xinputOpcode = 0;
    std::shared_ptr<const Decide> decide;
    std::shared_ptr<const std::function<void()>> onLost;

    // Event thread only once the reader runs (set up before it starts).
    xcb_keycode_t firstKeycode = 0;
    int keysymsPerKeycode = 0;
    std::vector<xcb_keysym_t> keysyms;
    std::vector<xcb_keycode_t> grabbedKeys;
    std::vector<std::uint16_t> grabbedStates;
    // Keys whose raw press has come and no grabbed press has claimed yet.
    std::set<xcb_keycode_t> freshPresses;

    std::mutex pendingMutex;
    std::shared_ptr<Pending> pending;

    // The grabbed keys that are down by their raw events, and the work waiting for them to come up
    // (with the number of the time-out that lets it go anyway).
    std::mutex heldMutex;
    std::set<xcb_keycode_t> heldKeys;
    std::vector<std::function<void()>> waitingForKeyUp;
    std::uint64_t keyUpWait = 0;

    xcb_support::EventReader reader;
    // Ends first: nothing runs once the session starts to go.
    Lifetime lifetime;

    xcb_connection_t* conn() const { return connection.get(); }

    ~Session()
    {
        // (Work still waiting for the paste key to come up is taken out by stop() first.)
        // A press still waiting goes on to the focused window.
        std::shared_ptr<Pending> last;
        {
            std::lock_guard guard(pendingMutex);
            last = pending;
        }
        if (last) resolve(*last, PasteKeyVerdict::pass);
        lifetime.end();
        reader.stop();
        ungrabAll();
        xcb_flush(conn());
        if (subscriber != 0) ownEvents->unsubscribe(subscriber);
    }

    bool loadMapping()
    {
        const xcb_setup_t* setup = xcb_get_setup(conn());
        firstKeycode = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        const xcb_support::Owned<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
            conn(), xcb_get_keyboard_mapping(conn(), firstKeycode, std::uint8_t(count)), nullptr));
        if (!mapping || mapping->keysyms_per_keycode == 0) return false;
        keysymsPerKeycode = mapping->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
        return true;
    }

    // The unmodified keysym of `key` in `group` (core mappings list two levels per group); the
    // first group's when the key has none there.
    xcb_keysym_t keysymOf(xcb_keycode_t key, int group) const
    {
        if (key < firstKeycode) return 0;
        const std::size_t base = std::size_t(key - firstKeycode) * std::size_t(keysymsPerKeycode);
        if (base >= keysyms.size()) return 0;
        const std::size_t index = base + std::size_t(group) * 2;
        if (int(group) * 2 < keysymsPerKeycode && index < keysyms.size() && keysyms[index] != 0)
            return keysyms[index];
        return keysyms[base];
    }

    std::vector<xcb_keycode_t> pasteKeys() const
    {
        using namespace x11_paste_key_grab_detail;
        std::vector<xcb_keycode_t> keys;
        const int count = keysymsPerKeycode == 0 ? 0 : int(keysyms.size()) / keysymsPerKeycode;
        for (int i = 0; i < count; ++i) {
            const auto key = xcb_keycode_t(firstKeycode + i);
            for (int level = 0; level < keysymsPerKeycode; level += 2)
                if (keysyms[std::size_t(i * keysymsPerKeycode + level)] == kKeysymV) {
                    keys.push_back(key);
                    break;
                }
        }
        // On a layout of another script the V position pastes too.
        const xcb_keysym_t atV = keysymOf(kVPositionKeycode, 0);
        if (atV > 0xff && std::ranges::find(keys, kVPositionKeycode) == keys.end())
            keys.push_back(kVPositionKeycode);
        return keys;
    }

    std::uint16_t numLockMask() const
    {
        const xcb_support::Owned<xcb_get_modifier_mapping_reply_t> mapping(
            xcb_get_modifier_mapping_reply(conn(), xcb_get_modifier_mapping(conn()), nullptr));
        if (!mapping) return 0;
        const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(mapping.get());
        const int perModifier = mapping->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier)
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t key = keys[modifier * perModifier + i];
                if (key != 0 && keysymOf(key, 0) == x11_paste_key_grab_detail::kNumLockKeysym)
                    return std::uint16_t(1 << modifier);
            }
        return 0;
    }

    void ungrabAll()
    {
        for (const auto key : grabbedKeys)
            for (const auto state : grabbedStates)
                xcb_ungrab_key(conn(), key, root, state);
        grabbedKeys.clear();
        grabbedStates.clear();
    }

    // Grabs the paste keys of the current mapping; false (and nothing grabbed) when the server
    // refused any grab of Ctrl+V. After a change of the keyboard mapping the new grabs are in place
    // before the old ones that are no longer wanted go, so no press slips through meanwhile.
    bool grabAll()
    {
        const std::uint16_t numLock = numLockMask();
        std::vector<std::uint16_t> locks{0, XCB_MOD_MASK_LOCK};
        if (numLock != 0 && numLock != XCB_MOD_MASK_LOCK) {
            locks.push_back(numLock);
            locks.push_back(std::uint16_t(numLock | XCB_MOD_MASK_LOCK));
        }
        const std::vector<xcb_keycode_t> keys = pasteKeys();
        std::vector<std::uint16_t> states;
        for (const auto modifiers : x11_paste_key_grab_detail::kGrabbedModifiers)
            for (const auto lock : locks)
                states.push_back(std::uint16_t(modifiers | lock));
        // Ctrl+V itself must be granted. Ctrl+Shift+V may be a shortcut of its own (the program's
        // open-panel shortcut by default): refused there, it simply stays with its owner.
        std::vector<std::pair<xcb_void_cookie_t, bool>> cookies;
        for (const auto key : keys)
            for (const auto state : states)
                cookies.emplace_back(xcb_grab_key_checked(conn(), 1, root, state, key, XCB_GRAB_MODE_ASYNC,
                                                          XCB_GRAB_MODE_SYNC),
                                     (state & XCB_MOD_MASK_SHIFT) == 0);
        bool granted = !keys.empty();
        for (const auto& [cookie, required] : cookies)
            if (const xcb_support::Owned<xcb_generic_error_t> error(xcb_request_check(conn(), cookie));
                error && required)
                granted = false;
        // What was grabbed before and is not wanted now goes; with a refusal, everything goes.
        const auto wanted = [&](xcb_keycode_t key, std::uint16_t state) {
            return granted && std::ranges::find(keys, key) != keys.end() &&
                   std::ranges::find(states, state) != states.end();
        };
        for (const auto key : grabbedKeys)
            for (const auto state : grabbedStates)
                if (!wanted(key, state)) xcb_ungrab_key(conn(), key, root, state);
        grabbedKeys = keys;
        grabbedStates = states;
        if (!granted) ungrabAll();
        xcb_flush(conn());
        return granted;
    }

    bool selectRawKeyEvents() const
    {
        return xcb_support::xinput22Opcode(conn()) != 0 &&
               xcb_support::selectXInputEvents(conn(), root,
                                               XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS |
                                                   XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE);
    }

    // Answers the server for a frozen press, once.
    void resolve(Pending& press, PasteKeyVerdict verdict)
    {
        if (press.resolved.exchange(true)) return;
        answer(verdict);
    }

    void answer(PasteKeyVerdict verdict)
    {
        if (verdict == PasteKeyVerdict::swallow) {
            // Giving the grab up thaws the keyboard without passing the press on. Thawing it first
            // (AsyncKeyboard) would leave the grab holding the keyboard until the key goes up, and
            // the paste the program posts meanwhile would come to this grab instead of the window.
            xcb_ungrab_keyboard(conn(), XCB_CURRENT_TIME);
        } else {
            // Not the press's own time: a press that waited behind an earlier frozen one started
            // its grab later than its time stamp, and an older time would be ignored.
            xcb_allow_events(conn(), XCB_ALLOW_REPLAY_KEYBOARD, XCB_CURRENT_TIME);
        }
        xcb_flush(conn());
    }

    PasteKeyPress describe(const xcb_key_press_event_t& key, bool isRepeat) const
    {
        using namespace x11_paste_key_grab_detail;
        const int group = (key.state >> 13) & 3;
        const xcb_keysym_t keysym = keysymOf(key.detail, group);
        PasteKeyPress press;
        press.keyCode = key.detail == kVPositionKeycode
                            ? KeyCodes::v
                            : key_code_table::keyCodeForKeysym(keysym).value_or(kUnknownKeyCode);
        press.flags = key_code_table::flagsForXModifierMask(key.state);
        char text[16] = {};
        const int length = keysym == 0 ? 0 : xkb_keysym_to_utf8(keysym, text, sizeof(text));
        // The count includes the terminating NUL.
        if (length > 1) press.characters = QString::fromUtf8(text, length - 1);
        press.isRepeat = isRepeat;
        return press;
    }

    void onPress(const xcb_key_press_event_t& key)
    {
        const bool fresh = xinputOpcode == 0 || freshPresses.erase(key.detail) > 0;
        if (ownEvents->take(subscriber, key.detail, true, clock->uptime())) {
            answer(PasteKeyVerdict::pass);
            return;
        }
        auto press = std::make_shared<Pending>();
        {
            std::lock_guard guard(pendingMutex);
            pending = press;
        }
        clock->schedule(X11PasteKeyGrab::kDecisionTimeout, lifetime,
                        [this, press] { resolve(*press, PasteKeyVerdict::pass); });
        mainQueue->async(lifetime, [this, press, described = describe(key, !fresh)] {
            // Claimed before deciding, so a time-out cannot answer in between.
            if (press->resolved.exchange(true)) return;
            const auto current = decide;
            answer(current && *current ? (*current)(described) : PasteKeyVerdict::pass);
        });
    }

    void handle(const xcb_generic_event_t* event)
    {
        const auto type = event->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) {
            onPress(*reinterpret_cast<const xcb_key_press_event_t*>(event));
            return;
        }
        if (type == XCB_MAPPING_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_mapping_notify_event_t*>(event);
            if (notify->request == XCB_MAPPING_POINTER) return;
            if (loadMapping() && grabAll()) return;
            mainQueue->async(lifetime, [lost = onLost] {
                if (*lost) (*lost)();
            });
            return;
        }
        if (type != XCB_GE_GENERIC || xinputOpcode == 0) return;
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (generic->extension != xinputOpcode) return;
        const auto* raw = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event);
        const auto key = xcb_keycode_t(raw->detail);
        const bool grabbed = std::ranges::find(grabbedKeys, key) != grabbedKeys.end();
        if (generic->event_type == XCB_INPUT_RAW_KEY_PRESS) {
            freshPresses.insert(key);
            if (grabbed) {
                std::lock_guard guard(heldMutex);
                heldKeys.insert(key);
            }
        } else if (generic->event_type == XCB_INPUT_RAW_KEY_RELEASE) {
            freshPresses.erase(key);
            std::vector<std::function<void()>> ready;
            {
                std::lock_guard guard(heldMutex);
                heldKeys.erase(key);
                if (heldKeys.empty()) ready.swap(waitingForKeyUp);
            }
            if (!ready.empty()) mainQueue->async(lifetime, [ready = std::move(ready)] { runAll(ready); });
        }
    }

    static void runAll(const std::vector<std::function<void()>>& work)
    {
        for (const auto& then : work)
            then();
    }

    // Main thread. Without raw key events nothing is known to be held.
    void whenKeyIsUp(std::function<void()> then)
    {
        std::uint64_t wait = 0;
        {
            std::lock_guard guard(heldMutex);
            if (!heldKeys.empty()) {
                const bool first = waitingForKeyUp.empty();
                waitingForKeyUp.push_back(std::move(then));
                if (!first) return;
                wait = ++keyUpWait;
            }
        }
        if (wait == 0) {
            then();
            return;
        }
        // A release that never comes (a device gone while the key was down) holds nothing up for long.
        mainQueue->after(X11PasteKeyGrab::kKeyUpTimeout, lifetime, [this, wait] {
            std::vector<std::function<void()>> ready;
            {
                std::lock_guard guard(heldMutex);
                if (wait != keyUpWait) return;
                heldKeys.clear();
                ready.swap(waitingForKeyUp);
            }
            runAll(ready);
        });
    }

    std::vector<std::function<void()>> takeWaiting()
    {
        std::lock_guard guard(heldMutex);
        ++keyUpWait;
        return std::exchange(waitingForKeyUp, {});
    }
};

X11PasteKeyGrab::X11PasteKeyGrab(std::shared_ptr<MainQueue> mainQueue, QString display,
                                 std::shared_ptr<const Clock> clock, OwnKeyEvents& ownEvents)
    : m_mainQueue(std::move(mainQueue)), m_display(std::move(display)), m_clock(std::move(clock)),
      m_ownEvents(&ownEvents)
{
}

X11PasteKeyGrab::~X11PasteKeyGrab()
{
    stop();
}

bool X11PasteKeyGrab::start(Decide decide, std::function<void()> onLost)
{
    stop();
    if (!m_mainQueue || !m_clock) return false;
    auto connected = xcb_support::connectToDisplay(m_display);
    if (!connected) return false;
    auto session = std::make_unique<Session>();
    session->connection = std::move(connected->connection);
    session->root = connected->root;
    session->mainQueue = m_mainQueue;
    session->clock = m_clock;
    session->ownEvents = m_ownEvents;
    session->decide = std::make_shared<const Decide>(std::move(decide));
    session->onLost = std::make_shared<const std::function<void()>>(std::move(onLost));
    // Notes of own posts are kept from here on, before the first grabbed press can arrive.
    session->subscriber = m_ownEvents->subscribe();
    if (session->selectRawKeyEvents())
        session->xinputOpcode = xcb_get_extension_data(session->conn(), &xcb_input_id)->major_opcode;
    if (!session->loadMapping() || !session->grabAll()) return false;
    Session* raw = session.get();
    if (!session->reader.start(session->conn(),
                               [raw](const xcb_generic_event_t* event) { raw->handle(event); }))
        return false;
    m_session = std::move(session);
    return true;
}

void X11PasteKeyGrab::stop()
{
    if (!m_session) return;
    const auto waiting = m_session->takeWaiting();
    m_session.reset();
    // Nothing is watched any more: what waited for the key to come up goes now.
    Session::runAll(waiting);
}

void X11PasteKeyGrab::whenPasteKeyIsUp(std::function<void()> then)
{
    if (!m_session) {
        then();
        return;
    }
    m_session->whenKeyIsUp(std::move(then));
}

} // namespace tulvo
