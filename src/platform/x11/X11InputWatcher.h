#pragma once

// The one watcher of the user's keyboard and pointer on a shared X11Connection: XInput 2 raw events
// of the root window (every key, button and motion of the master devices, whoever has the focus or a
// grab) and the XKB keyboard state that tells what a key types and which modifiers are down. Every
// component that observes input subscribes here instead of opening a connection of its own.
//
// XInput 2 and XKB selections belong to a client: on one connection a second selection of the root
// would replace the first. So nothing else selects XInput 2 events on the shared connection's root;
// this watcher selects the union of what its subscribers ask for, narrows it when one leaves and
// drops the selection (and its keyboard state) when the last one has left. The XKB notices it selects
// are its own bits only, so another component's XKB selection on the connection stays.
//
// Threading:
//   - Handlers run on the connection's event thread (X11EventRouter), one event at a time, in the
//     server's order, for one event in the order of subscription. The keyboard they are handed is
//     the state as of that event and may be read during the call only. Hand real work to the main
//     queue; a handler must not subscribe or wait for another event.
//   - subscribe() and ending a subscription may happen on any thread (not inside a handler). Ending
//     one waits for a delivery to it under way; afterwards nothing more reaches it.

#include "core/Subscription.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class X11Connection;

class X11InputWatcher {
public:
    // What a subscriber asks for; any combination.
    enum Interest : std::uint32_t {
        keys = 1 << 0,    // raw key presses and releases
        buttons = 1 << 1, // raw button presses and releases (the scroll wheels are buttons 4 to 7)
        motion = 1 << 2,  // raw pointer motion
    };

    struct RawInput {
        enum class Type { keyPress, keyRelease, buttonPress, buttonRelease, motion };
        Type type = Type::keyPress;
        // The X key code or the button number; 0 for motion.
        std::uint32_t detail = 0;
        // The server time of the event.
        std::uint32_t time = 0;
    };

    // The keyboard state as of the event being delivered.
    class Keyboard {
    public:
        // The key's own keysym, without modifiers, in the layout in use; 0 when it has none.
        virtual std::uint32_t baseKeysym(std::uint32_t key) const = 0;
        // What the key types with the modifiers in effect, at most `maxCharacters` characters.
        virtual QString text(std::uint32_t key, int maxCharacters) const = 0;
        // The modifiers in effect as an X core mask of Shift, Control, Mod1 (Alt) and Mod4 (Super).
        virtual std::uint16_t modifierMask() const = 0;

    protected:
        ~Keyboard() = default;
    };

    using Handler = std::function<void(const RawInput& input, const Keyboard& keyboard)>;

    // Watches on `connection` (not null), which must outlive the watcher.
    explicit X11InputWatcher(std::shared_ptr<X11Connection> connection);
    ~X11InputWatcher();
    X11InputWatcher(const X11InputWatcher&) = delete;
    X11InputWatcher& operator=(const X11InputWatcher&) = delete;

    // The events of `interests` (a combination of Interest) from now on; none when the display lacks
    // XInput 2.2 or XKB, the server refused the selection or the connection is broken.
    std::optional<Subscription> subscribe(std::uint32_t interests, Handler handler);

    // The union of the subscribers' interests, as selected on the server now.
    std::uint32_t selectedInterests() const;

    struct State;
    struct Subscriber;

private:
    // Shared with the subscriptions, which may outlive the watcher.
    std::shared_ptr<State> m_state;
};

} // namespace tulvo
