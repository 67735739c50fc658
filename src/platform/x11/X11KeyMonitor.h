#pragma once

// A listen-only watcher of the user's key presses and mouse clicks in every application on X11: a
// subscriber of the shared connection's input watcher (X11InputWatcher.h), which hands it XInput 2 raw
// events of every key and button of the master devices, whoever has the focus or a grab, with the XKB
// state that tells what each key types and which modifiers are down. Key presses of modifier keys and
// scroll-wheel buttons are not reported; key releases only serve to recognise the program's own
// events. It asks the watcher only for what its reports need: a click watcher takes no key events.
//
// The program's own key events are recognised through OwnKeyEvents and reported with their tag;
// those posted behind the watchers are not reported at all. Events reach the callback on the main
// thread through the main queue; none arrives after stop().
//
// A key that the key-code table does not know is reported with `kUnknownKeyCode` and its text.
// X11 has no notion of secure input (a password field does not tell other clients that it has the
// keyboard): isSecureEventInputEnabled() is what `passwordFields` says of the focused field (the
// accessibility service knows), false without one.
//
// Asked to (modifierChanges), it also reports each press and release of Shift, Ctrl, Alt or Super as
// a flagsChanged event with the modifiers held after it, counted from the modifier keys it has seen go
// down and up: the server's own modifier state trails the raw events.
//
// start() and stop() are called on the main thread.

#include "platform/SyntheticEvents.h"

#include <cstdint>
#include <memory>

namespace tulvo {

class Clock;
class MainQueue;
class OwnKeyEvents;
class PasswordFieldWatching;
class X11InputWatcher;

class X11KeyMonitor final : public KeyEventMonitoring {
public:
    static constexpr std::uint16_t kUnknownKeyCode = 0xffff;
    // What the monitor reports; any combination.
    enum Report : std::uint32_t {
        keyDowns = 1 << 0,
        clicks = 1 << 1,
        modifierChanges = 1 << 2,
    };

    // Watches through `watcher` once started (never starts when it is null: no display), timing own
    // keys on `clock` (not null). Recognises the program's own keys through `ownEvents`, which must
    // outlive the monitor.
    X11KeyMonitor(std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<X11InputWatcher> watcher,
                  std::shared_ptr<const Clock> clock, OwnKeyEvents& ownEvents,
                  std::uint32_t reports = keyDowns | clicks,
                  std::shared_ptr<const PasswordFieldWatching> passwordFields = nullptr);
    ~X11KeyMonitor() override;
    X11KeyMonitor(const X11KeyMonitor&) = delete;
    X11KeyMonitor& operator=(const X11KeyMonitor&) = delete;

    // False without a watcher, or when the display lacks XInput 2.2 or XKB.
    bool start(std::function<void(const ObservedEvent&)> onEvent) override;
    void stop() override;
    bool isSecureEventInputEnabled() override;

    struct Session;

private:
    std::shared_ptr<MainQueue> m_mainQueue;
    std::shared_ptr<X11InputWatcher> m_watcher;
    std::shared_ptr<const Clock> m_clock;
    OwnKeyEvents* m_ownEvents = nullptr;
    std::uint32_t m_reports;
    std::shared_ptr<const PasswordFieldWatching> m_passwordFields;
    std::unique_ptr<Session> m_session;
};

} // namespace tulvo
