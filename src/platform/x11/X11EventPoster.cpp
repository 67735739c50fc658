#include "platform/x11/X11EventPoster.h"

#include "core/Clock.h"
#include "core/MainQueue.h"
#include "platform/x11/KeyCodeTable.h"
#include "platform/x11/OwnKeyEvents.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbSupport.h"

// xkb.h names a field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xcb/xtest.h>

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace tulvo {

namespace x11_event_poster_detail {

constexpr xcb_keysym_t kNoSymbol = 0;

// One step of a post: a press or release of an X key.
struct KeyStep {
    xcb_keycode_t keyCode = 0;
    bool isPress = true;
};

// The core keyboard mapping: `perKeyCode` keysyms for each key code from `minKeyCode` on.
struct CoreKeymap {
    xcb_keycode_t minKeyCode = 0;
    xcb_keycode_t maxKeyCode = 0;
    int perKeyCode = 0;
    std::vector<xcb_keysym_t> keysyms;

    std::span<const xcb_keysym_t> of(xcb_keycode_t keyCode) const
    {
        if (perKeyCode == 0 || keyCode < minKeyCode || keyCode > maxKeyCode) return {};
        return std::span(keysyms).subspan(size_t(keyCode - minKeyCode) * size_t(perKeyCode),
                                          size_t(perKeyCode));
    }

    bool isEmpty(xcb_keycode_t keyCode) const
    {
        const auto syms = of(keyCode);
        return std::ranges::all_of(syms, [](xcb_keysym_t sym) { return sym == kNoSymbol; });
    }

    // A key whose first symbol (first group, no modifiers) is `keysym`; else, when `anyLevel`, a key
    // that has it anywhere.
    std::optional<xcb_keycode_t> keyFor(xcb_keysym_t keysym, bool anyLevel) const
    {
        for (int code = minKeyCode; code <= maxKeyCode; ++code) {
            const auto syms = of(xcb_keycode_t(code));
            if (!syms.empty() && syms[0] == keysym) return xcb_keycode_t(code);
        }
        if (!anyLevel) return std::nullopt;
        for (int code = minKeyCode; code <= maxKeyCode; ++code)
            if (std::ranges::find(of(xcb_keycode_t(code)), keysym) != of(xcb_keycode_t(code)).end())
                return xcb_keycode_t(code);
        return std::nullopt;
    }
};

// The marker key of a hold: posted on the holding connection right after the grab, so the grab
// receives it after exactly the user's keys that came after the grab and before it.
struct HoldMarker {
    xcb_keycode_t keyCode = 0;
    bool pressPending = true;
    bool releasePending = true;
    // The user's key presses (modifier keys not counted) the grab received before the marker.
    std::optional<int> heldBefore;
};

// A spare key code that this poster mapped: to one keysym on every group and level, or to the
// symbols of a key the user holds down.
struct SpareKey {
    xcb_keycode_t keyCode = 0;
    std::vector<xcb_keysym_t> keysyms;
};

} // namespace x11_event_poster_detail

struct X11EventPoster::State {
    std::shared_ptr<X11Connection> connection;
    bool hasXTest = false;
    bool hasXkb = false;
    // XKB requests are refused on a connection that has not asked to use the extension.
    bool holdHasXkb = false;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<MainQueue> mainQueue;
    OwnKeyEvents* ownEvents = nullptr;
    x11_event_poster_detail::CoreKeymap keymap;
    // Least recently used first.
    std::vector<x11_event_poster_detail::SpareKey> spares;
    // The X key each posted key-down pressed, by key code, until its key-up.
    std::map<std::uint16_t, xcb_keycode_t> pressedKeys;
    std::uint64_t restoreGeneration = 0;

    // The hold of the user's keys: while it lasts, a grab of the keyboard on a connection of its own
    // receives them, and nothing else reads that connection's events.
    xcb_support::Connection holdConnection;
    xcb_window_t holdRoot = XCB_WINDOW_NONE;
    int holds = 0;
    // From the first hold until the held keys have been sent on.
    bool holding = false;
    std::uint64_t holdGeneration = 0;
    // The user's key presses and releases the grab received, in order.
    std::vector<x11_event_poster_detail::KeyStep> heldKeys;
    std::optional<x11_event_poster_detail::HoldMarker> marker;

    // While the holding connection has the server grabbed, requests of any other connection would
    // wait for it to end: they go on the holding one then.
    bool serverGrabbed = false;
    xcb_connection_t* conn() const { return serverGrabbed ? holdConnection.get() : connection->get(); }
    xcb_connection_t* hold() const { return holdConnection.get(); }
    bool xkb() const { return serverGrabbed ? holdHasXkb : hasXkb; }

    static bool useXkb(xcb_connection_t* on)
    {
        const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(on, &xcb_xkb_id);
        if (!xkb || !xkb->present) return false;
        xcb_support::Owned<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
            on, xcb_xkb_use_extension(on, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
        return use && use->supported;
    }

    // The holding connection has the server to itself from here until endServerGrab().
    void beginServerGrab()
    {
        xcb_grab_server(hold());
        serverGrabbed = true;
    }

    void endServerGrab()
    {
        xcb_ungrab_server(hold());
        serverGrabbed = false;
        xcb_flush(hold());
    }

    void roundTrip(xcb_connection_t* on) const
    {
        xcb_support::Owned<xcb_get_input_focus_reply_t>(
            xcb_get_input_focus_reply(on, xcb_get_input_focus(on), nullptr));
    }

    // The keys down on the keyboard now (a bit per X key code).
    std::optional<std::array<std::uint8_t, 32>> keysDown() const
    {
        xcb_support::Owned<xcb_query_keymap_reply_t> reply(
            xcb_query_keymap_reply(conn(), xcb_query_keymap(conn()), nullptr));
        if (!reply) return std::nullopt;
        std::array<std::uint8_t, 32> keys{};
        std::ranges::copy(reply->keys, keys.begin());
        return keys;
    }

    static bool isDown(const std::optional<std::array<std::uint8_t, 32>>& keys, xcb_keycode_t key)
    {
        return keys && ((*keys)[key / 8] & (1u << (key % 8))) != 0;
    }

    bool grabKeyboard() const
    {
        xcb_support::Owned<xcb_grab_keyboard_reply_t> reply(
            xcb_grab_keyboard_reply(hold(),
                                    xcb_grab_keyboard(hold(), 0, holdRoot, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr));
        return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    }

    // Takes the key events the grab has received so far.
    void collectHeldKeys()
    {
        while (xcb_support::Owned<xcb_generic_event_t> event{xcb_poll_for_event(hold())}) {
            const uint8_t type = event->response_type & 0x7f;
            if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) continue;
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
            const bool isPress = type == XCB_KEY_PRESS;
            if (marker && key->detail == marker->keyCode &&
                (isPress ? marker->pressPending : marker->releasePending)) {
                (isPress ? marker->pressPending : marker->releasePending) = false;
                if (isPress) marker->heldBefore = userPressesHeld();
                continue;
            }
            heldKeys.push_back({key->detail, isPress});
        }
    }

    // The presses among the held keys, modifier keys not counted (the key watchers report none).
    int userPressesHeld() const
    {
        return int(std::ranges::count_if(heldKeys, [&](const x11_event_poster_detail::KeyStep& step) {
            const auto syms = keymap.of(step.keyCode);
            return step.isPress && (syms.empty() || !key_code_table::isModifierKeysym(syms[0]));
        }));
    }

    // Whether a key the user pressed during the hold is still down: sending its press on now would
    // be dropped as a second press of a key that is down, and the character lost.
    bool heldKeyStillDown()
    {
        roundTrip(hold());
        collectHeldKeys();
        const auto down = keysDown();
        std::vector<xcb_keycode_t> pressed;
        for (const x11_event_poster_detail::KeyStep& step : heldKeys) {
            if (step.isPress)
                pressed.push_back(step.keyCode);
            else
                std::erase(pressed, step.keyCode);
        }
        return std::ranges::any_of(pressed, [&](xcb_keycode_t key) { return isDown(down, key); });
    }

    // The held keys as they go out, taken from `heldKeys`. A key pressed after the last look for keys
    // still down (or held past the wait) may still be down: its press would be dropped as a second
    // press of a key that is down, so it goes out on a spare key code with the key's symbols,
    // released at once; the user's release of the key then reaches the window as a release of
    // nothing it saw pressed, which types nothing. A modifier key still down is in effect on the
    // keyboard already and needs no press. `mapped` is set when a spare key code was mapped.
    std::vector<x11_event_poster_detail::KeyStep> takeHeldSteps(bool& mapped)
    {
        using namespace x11_event_poster_detail;
        std::vector<KeyStep> steps;
        const auto down = keysDown();
        const bool keymapKnown = loadKeymap();
        for (auto step = heldKeys.begin(); step != heldKeys.end(); ++step) {
            const bool stillDown = step->isPress && isDown(down, step->keyCode) &&
                                   std::none_of(std::next(step), heldKeys.end(), [&](const KeyStep& later) {
                                       return later.keyCode == step->keyCode;
                                   });
            if (!stillDown) {
                steps.push_back(*step);
                continue;
            }
            const auto syms = keymap.of(step->keyCode);
            if (!keymapKnown || syms.empty() || key_code_table::isModifierKeysym(syms[0])) continue;
            const auto spare = spareWith(std::vector<xcb_keysym_t>(syms.begin(), syms.end()));
            if (!spare) continue;
            mapped = true;
            steps.push_back({*spare, true});
            steps.push_back({*spare, false});
        }
        heldKeys.clear();
        return steps;
    }

    // Sends key events on the holding connection. The key watchers saw the user's keys when they
    // were typed, so these are noted as not to be reported again.
    void sendHeld(const std::vector<x11_event_poster_detail::KeyStep>& steps)
    {
        const double now = clock->uptime();
        for (const x11_event_poster_detail::KeyStep& step : steps) {
            ownEvents->notePosted(step.keyCode, step.isPress, OwnKeyEvents::Note{0, false}, now);
            xcb_test_fake_input(hold(), step.isPress ? XCB_KEY_PRESS : XCB_KEY_RELEASE, step.keyCode,
                                XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        }
    }

    // Ends the grab and sends the held keys on, in order; whether a spare key code was mapped.
    bool deliverHeldKeys()
    {
        holding = false;
        if (!hold() || xcb_connection_has_error(hold())) {
            heldKeys.clear();
            return false;
        }
        // Until the held keys are out, the server handles the holding connection's requests only:
        // keys another program posts (a typing tool, an on-screen keyboard) can neither slip in
        // between the last look and the end of the grab nor reach the window ahead of the held ones.
        beginServerGrab();
        roundTrip(hold());
        collectHeldKeys();
        bool mapped = false;
        const auto steps = takeHeldSteps(mapped);
        xcb_ungrab_keyboard(hold(), XCB_CURRENT_TIME);
        sendHeld(steps);
        // Keys of a keyboard device itself still come in meanwhile: the ones the grab received
        // since the look above follow the others.
        roundTrip(hold());
        collectHeldKeys();
        sendHeld(takeHeldSteps(mapped));
        endServerGrab();
        roundTrip(hold());
        return mapped;
    }

    bool loadKeymap()
    {
        const xcb_setup_t* setup = xcb_get_setup(conn());
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_support::Owned<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
            conn(), xcb_get_keyboard_mapping(conn(), setup->min_keycode, uint8_t(count)), nullptr));
        if (!reply) return false;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
        keymap.minKeyCode = setup->min_keycode;
        keymap.maxKeyCode = setup->max_keycode;
        keymap.perKeyCode = reply->keysyms_per_keycode;
        keymap.keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply.get()));
        if (keymap.keysyms.size() < size_t(count) * size_t(keymap.perKeyCode)) keymap.perKeyCode = 0;
        return keymap.perKeyCode > 0;
    }

    // The modifiers in effect on the keyboard now (held, latched or locked), as key flags; none
    // known without XKB.
    std::uint64_t modifiersInEffect() const
    {
        if (!xkb()) return 0;
        xcb_support::Owned<xcb_xkb_get_state_reply_t> reply(
            xcb_xkb_get_state_reply(conn(), xcb_xkb_get_state(conn(), XCB_XKB_ID_USE_CORE_KBD), nullptr));
        return reply ? key_code_table::flagsForXModifierMask(reply->mods) : 0;
    }

    // Whether an unmodified key of the layout in use types its first symbol: the first group is
    // active and neither Shift nor Lock applies. Unknown without XKB.
    bool firstLevelIsActive() const
    {
        if (!xkb()) return false;
        xcb_support::Owned<xcb_xkb_get_state_reply_t> reply(
            xcb_xkb_get_state_reply(conn(), xcb_xkb_get_state(conn(), XCB_XKB_ID_USE_CORE_KBD), nullptr));
        return reply && reply->group == 0 && (reply->mods & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK)) == 0;
    }

    void mapKey(xcb_keycode_t keyCode, const std::vector<xcb_keysym_t>& syms)
    {
        xcb_change_keyboard_mapping(conn(), 1, keyCode, uint8_t(keymap.perKeyCode), syms.data());
        if (!keymap.of(keyCode).empty())
            std::ranges::copy(syms, keymap.keysyms.begin() +
                                        std::ptrdiff_t(keyCode - keymap.minKeyCode) * keymap.perKeyCode);
    }

    // Whether `spare` still carries what this poster put there: the server may fill the levels
    // of a key differently than they were given, but keeps its first symbol.
    bool carries(const x11_event_poster_detail::SpareKey& spare) const
    {
        const auto syms = keymap.of(spare.keyCode);
        return !syms.empty() && !spare.keysyms.empty() && syms[0] == spare.keysyms[0];
    }

    // A spare key code that types `keysym`, mapping one when needed; none when the keymap has no
    // spare key codes. The same symbol on every group and level, so the key types it whatever the
    // state.
    std::optional<xcb_keycode_t> spareFor(xcb_keysym_t keysym)
    {
        return spareWith(std::vector<xcb_keysym_t>(size_t(keymap.perKeyCode), keysym));
    }

    // A spare key code that carries `keysyms` (one per group and level), mapping one when needed.
    std::optional<xcb_keycode_t> spareWith(std::vector<xcb_keysym_t> keysyms)
    {
        using namespace x11_event_poster_detail;
        if (keysyms.size() != size_t(keymap.perKeyCode)) return std::nullopt;
        // Another client may have taken one of ours since.
        std::erase_if(spares, [&](const SpareKey& spare) { return !carries(spare); });
        const auto ours = std::ranges::find(spares, keysyms, &SpareKey::keysyms);
        if (ours != spares.end()) {
            const SpareKey used = *ours;
            spares.erase(ours);
            spares.push_back(used);
            return used.keyCode;
        }
        std::optional<xcb_keycode_t> free;
        for (int code = keymap.maxKeyCode; code >= keymap.minKeyCode && !free; --code)
            if (keymap.isEmpty(xcb_keycode_t(code))) free = xcb_keycode_t(code);
        if (!free) {
            if (spares.empty()) return std::nullopt;
            free = spares.front().keyCode;
            spares.erase(spares.begin());
        }
        mapKey(*free, keysyms);
        spares.push_back({*free, std::move(keysyms)});
        return free;
    }

    // Empties the spare key codes that still carry what this poster put there.
    void restoreSpares()
    {
        if (spares.empty() || xcb_connection_has_error(conn())) return;
        if (loadKeymap()) {
            const std::vector<xcb_keysym_t> empty(size_t(keymap.perKeyCode),
                                                  x11_event_poster_detail::kNoSymbol);
            for (const auto& spare : spares)
                if (carries(spare)) mapKey(spare.keyCode, empty);
        }
        spares.clear();
        xcb_support::Owned<xcb_get_input_focus_reply_t>(
            xcb_get_input_focus_reply(conn(), xcb_get_input_focus(conn()), nullptr));
    }
};

std::unique_ptr<X11EventPoster> X11EventPoster::open(std::shared_ptr<X11Connection> connection,
                                                     std::shared_ptr<const Clock> clock,
                                                     std::shared_ptr<MainQueue> mainQueue,
                                                     OwnKeyEvents& ownEvents)
{
    auto state = std::make_unique<State>();
    state->connection = std::move(connection);
    xcb_connection_t* conn = state->conn();

    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(conn, &xcb_test_id);
    if (xtest && xtest->present) {
        xcb_support::Owned<xcb_test_get_version_reply_t> version(
            xcb_test_get_version_reply(conn, xcb_test_get_version(conn, 2, 2), nullptr));
        state->hasXTest = version != nullptr;
    }
    state->hasXkb = State::useXkb(conn);
    state->clock = std::move(clock);
    state->mainQueue = std::move(mainQueue);
    state->ownEvents = &ownEvents;
    return std::unique_ptr<X11EventPoster>(new X11EventPoster(std::move(state)));
}

X11EventPoster::X11EventPoster(std::unique_ptr<State> state) : m_state(std::move(state)) {}

X11EventPoster::~X11EventPoster()
{
    // No delayed restore runs from here on; this one empties what is left, and the user's held
    // keys go out.
    m_lifetime.end();
    if (m_state->holding) m_state->deliverHeldKeys();
    m_state->restoreSpares();
}

bool X11EventPoster::preflightPostEventAccess()
{
    return m_state->hasXTest && !xcb_connection_has_error(m_state->conn());
}

void X11EventPoster::post(const KeyEvent& event, EventTapLocation location)
{
    using namespace x11_event_poster_detail;
    State& state = *m_state;
    if (!preflightPostEventAccess()) return;
    const bool typesText = event.keyCode == 0 && !event.text.isEmpty();
    // The key-down event of a text post types the whole text.
    if (typesText && !event.isKeyDown) return;
    // While the user's keys are held, the holding connection has the server to itself from the look
    // at the keys down until the posted keys are in: the keys of another program that posts on the
    // same keyboard (a typing tool, an on-screen keyboard) wait meanwhile. One of them going down
    // after the look and before a posted press of the same key would have that press dropped, and
    // the character lost; one let in while the keyboard is not grabbed would reach the window ahead
    // of the held keys.
    const bool grabsServer = state.holding && state.hold() && !xcb_connection_has_error(state.hold());
    if (grabsServer) state.beginServerGrab();
    const auto serverGrab = qScopeGuard([&] {
        if (grabsServer) state.endServerGrab();
    });
    if (!state.loadKeymap()) return;

    std::vector<xcb_keycode_t> modifiers;
    // A modifier the user holds is left alone: pressing it again would be dropped as a second press
    // of a key that is down, and releasing it would take it from the user's next key.
    const std::uint64_t inEffect = event.flags == 0 ? 0 : state.modifiersInEffect();
    for (const auto& modifier : key_code_table::modifierKeysForFlags(event.flags & ~inEffect)) {
        auto key = state.keymap.keyFor(modifier.leftKeysym, true);
        if (!key) key = state.keymap.keyFor(modifier.rightKeysym, true);
        // Without the modifier the event would mean something else.
        if (!key) return;
        modifiers.push_back(*key);
    }

    // A press of a key the user holds down would be dropped as a second press of a key that is
    // down, and its release would end the user's press: such keys are typed with a spare key code.
    const auto down = state.keysDown();
    std::vector<xcb_keycode_t> keys;
    bool mapped = false;
    if (typesText) {
        const bool firstLevel = state.firstLevelIsActive();
        for (const char32_t codePoint : event.text.toUcs4()) {
            const auto keysym = key_code_table::keysymForCharacter(codePoint);
            if (!keysym) continue;
            std::optional<xcb_keycode_t> key;
            if (firstLevel) key = state.keymap.keyFor(*keysym, false);
            if (key && State::isDown(down, *key)) key.reset();
            if (!key) {
                key = state.spareFor(*keysym);
                mapped = mapped || key.has_value();
            }
            if (key) keys.push_back(*key);
        }
    } else {
        const auto keysym = key_code_table::keysymForKeyCode(event.keyCode);
        if (!keysym) return;
        std::optional<xcb_keycode_t> key;
        // A key-up goes to the X key its key-down pressed.
        if (const auto pressed = state.pressedKeys.find(event.keyCode);
            !event.isKeyDown && pressed != state.pressedKeys.end()) {
            key = pressed->second;
            state.pressedKeys.erase(pressed);
        } else {
            key = state.keymap.keyFor(*keysym, true);
            // A layout without the key (a V on a Cyrillic-only keyboard), or the user holds it:
            // lend it a spare.
            if (!key || (event.isKeyDown && State::isDown(down, *key))) {
                if (const auto spare = state.spareFor(*keysym)) {
                    key = spare;
                    mapped = true;
                }
            }
        }
        if (!key) return;
        if (event.isKeyDown) state.pressedKeys[event.keyCode] = *key;
        keys.push_back(*key);
    }
    if (keys.empty()) return;

    std::vector<KeyStep> steps;
    for (const xcb_keycode_t modifier : modifiers)
        steps.push_back({modifier, true});
    for (const xcb_keycode_t key : keys) {
        if (typesText || event.isKeyDown) steps.push_back({key, true});
        if (typesText || !event.isKeyDown) steps.push_back({key, false});
    }
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
        steps.push_back({*modifier, false});

    // While the user's keys are held, the events go out on the holding connection, between
    // letting go of the keyboard and taking it again, so they reach the focused window and no key
    // of the user comes between them. The keymap changes went out on it before them.
    xcb_connection_t* sender = state.conn();
    if (grabsServer) xcb_ungrab_keyboard(sender, XCB_CURRENT_TIME);
    const OwnKeyEvents::Note note{event.userData, location == EventTapLocation::session};
    const double now = state.clock->uptime();
    for (const KeyStep& step : steps) {
        state.ownEvents->notePosted(step.keyCode, step.isPress, note, now);
        xcb_test_fake_input(sender, step.isPress ? XCB_KEY_PRESS : XCB_KEY_RELEASE, step.keyCode,
                            XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
    }
    if (grabsServer) {
        // Taken again before the server is let go, so no other program's grab comes between.
        state.grabKeyboard();
    } else {
        // A round trip, so the events are in the server's queue when post returns.
        state.roundTrip(sender);
    }
    if (mapped) scheduleRestore();
}

bool X11EventPoster::holdUserKeys()
{
    State& state = *m_state;
    ++state.holds;
    if (state.holding) return true;
    if (!preflightPostEventAccess()) return false;
    if (!state.hold()) {
        auto display = xcb_support::connectToDisplay(state.connection->display());
        if (!display) return false;
        state.holdConnection = std::move(display->connection);
        state.holdRoot = display->root;
        state.holdHasXkb = state.hasXkb && State::useXkb(state.hold());
    }
    if (xcb_connection_has_error(state.hold()) || !state.grabKeyboard()) return false;
    state.holding = true;
    state.heldKeys.clear();
    state.marker.reset();
    const std::uint64_t generation = ++state.holdGeneration;
    // Whatever goes wrong with the holder, the keyboard comes back.
    if (state.mainQueue) {
        state.mainQueue->after(kMaxHoldSeconds, m_lifetime, [this, generation] {
            if (m_state->holding && m_state->holdGeneration == generation) {
                m_state->holds = 0;
                if (m_state->deliverHeldKeys()) scheduleRestore();
            }
        });
    }
    return true;
}

void X11EventPoster::releaseUserKeys()
{
    State& state = *m_state;
    if (state.holds == 0 || --state.holds > 0) return;
    endHold(state.clock->uptime());
}

void X11EventPoster::endHold(double since)
{
    State& state = *m_state;
    if (!state.holding || state.holds > 0) return;
    if (state.mainQueue && state.clock->uptime() - since < kMaxKeyDownWait && state.heldKeyStillDown()) {
        const std::uint64_t generation = state.holdGeneration;
        state.mainQueue->after(kKeyDownPoll, m_lifetime, [this, since, generation] {
            if (m_state->holdGeneration == generation) endHold(since);
        });
        return;
    }
    if (state.deliverHeldKeys()) scheduleRestore();
}

bool X11EventPoster::postHoldMarker()
{
    State& state = *m_state;
    if (!state.holding || !state.hold() || xcb_connection_has_error(state.hold()) || !state.loadKeymap())
        return false;
    // A key code the keymap leaves empty and that is not down: it types nothing wherever it goes.
    // The spares are taken from the other end.
    const auto down = state.keysDown();
    std::optional<xcb_keycode_t> key;
    for (int code = state.keymap.minKeyCode; code <= state.keymap.maxKeyCode && !key; ++code) {
        const auto keyCode = xcb_keycode_t(code);
        if (state.keymap.isEmpty(keyCode) && !State::isDown(down, keyCode)) key = keyCode;
    }
    if (!key) return false;
    state.marker.emplace();
    state.marker->keyCode = *key;
    const OwnKeyEvents::Note note{EventTags::holdMarker, true};
    const double now = state.clock->uptime();
    for (const bool isPress : {true, false}) {
        state.ownEvents->notePosted(*key, isPress, note, now);
        xcb_test_fake_input(state.hold(), isPress ? XCB_KEY_PRESS : XCB_KEY_RELEASE, *key, XCB_CURRENT_TIME,
                            XCB_WINDOW_NONE, 0, 0, 0);
    }
    xcb_flush(state.hold());
    return true;
}

std::optional<int> X11EventPoster::keysHeldBeforeMarker()
{
    State& state = *m_state;
    if (!state.marker) return std::nullopt;
    if (!state.marker->heldBefore && state.holding && state.hold() &&
        !xcb_connection_has_error(state.hold())) {
        state.roundTrip(state.hold());
        state.collectHeldKeys();
    }
    return state.marker->heldBefore;
}

bool X11EventPoster::isHoldingUserKeys()
{
    return m_state->holding;
}

std::uint64_t X11EventPoster::modifiersHeldDown()
{
    State& state = *m_state;
    if (!state.xkb() || xcb_connection_has_error(state.conn())) return 0;
    xcb_support::Owned<xcb_xkb_get_state_reply_t> reply(xcb_xkb_get_state_reply(
        state.conn(), xcb_xkb_get_state(state.conn(), XCB_XKB_ID_USE_CORE_KBD), nullptr));
    return reply ? key_code_table::flagsForXModifierMask(reply->baseMods) : 0;
}

void X11EventPoster::scheduleRestore()
{
    if (!m_state->mainQueue) return;
    // Only the restore after the last post empties the spares.
    const std::uint64_t generation = ++m_state->restoreGeneration;
    m_state->mainQueue->after(kRestoreMappingDelay, m_lifetime, [this, generation] {
        if (m_state->restoreGeneration == generation) m_state->restoreSpares();
    });
}

bool X11EventPoster::inputSourceIsInputMethod()
{
    return inputMethodConfigured(QProcessEnvironment::systemEnvironment());
}

bool X11EventPoster::inputMethodConfigured(const QProcessEnvironment& environment)
{
    const auto names = [](const QString& value) {
        const QString trimmed = value.trimmed();
        return !trimmed.isEmpty() && trimmed.compare(u"none", Qt::CaseInsensitive) != 0;
    };
    QString modifiers = environment.value(QStringLiteral("XMODIFIERS")).trimmed();
    // "@im=fcitx"; other modifiers of the form "@name=value" may follow.
    if (modifiers.startsWith(u"@im=")) {
        modifiers = modifiers.mid(4);
        modifiers.truncate(modifiers.indexOf(u'@') >= 0 ? modifiers.indexOf(u'@') : modifiers.size());
        if (names(modifiers)) return true;
    }
    return names(environment.value(QStringLiteral("GTK_IM_MODULE"))) ||
           names(environment.value(QStringLiteral("QT_IM_MODULE")));
}

} // namespace tulvo
