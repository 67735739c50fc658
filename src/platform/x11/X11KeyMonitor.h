#pragma once

// A listen-only watcher of the user's key presses and mouse clicks in every application on X11:
// XInput 2 raw events of the root window (every key and button of the master devices, whoever has
// the focus or a grab), read on a connection and thread of its own. XKB tells what each key types
// and which modifiers are down. Key presses of modifier keys and scroll-wheel buttons are not
// reported; key releases only serve to recognise the program's own events.
//
// The connection is its own, not the shared X11Connection: XInput 2 and XKB event selections belong
// to a client, and each watcher (keys, modifiers, clicks) selects raw events and keyboard-state
// notices for a keyboard state of its own; on one connection each selection would replace the
// others'.
//
// The program's own key events are recognised through OwnKeyEvents and reported with their tag;
// those posted behind the watchers are not reported at all. Events reach the callback on the main
// thread through the main queue; none arrives after stop().
//
// A key that the key-code table does not know is reported with `kUnknownKeyCode` and its text.
// X11 has no portable notion of secure input (a password field does not tell other clients that
// it has the keyboard), so isSecureEventInputEnabled() is always false.
//
// Asked to (ModifierReports::flagsChanged), it also reports each press and release of Shift, Ctrl,
// Alt or Super as a flagsChanged event with the modifiers held after it, counted from the modifier
// keys it has seen go down and up: the server's own modifier state trails the raw events.
//
// start() and stop() are called on the main thread.

#include "platform/SyntheticEvents.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace tulvo {

class Clock;
class MainQueue;
class OwnKeyEvents;

class X11KeyMonitor final : public KeyEventMonitoring {
public:
    static constexpr std::uint16_t kUnknownKeyCode = 0xffff;
    enum class ModifierReports { none, flagsChanged };

    // Watches `display` ($DISPLAY when empty) once started, timing own keys on `clock` (not null).
    // Recognises the program's own keys through `ownEvents`, which must outlive the monitor.
    X11KeyMonitor(std::shared_ptr<MainQueue> mainQueue, QString display, std::shared_ptr<const Clock> clock,
                  OwnKeyEvents& ownEvents, ModifierReports modifierReports = ModifierReports::none);
    ~X11KeyMonitor() override;
    X11KeyMonitor(const X11KeyMonitor&) = delete;
    X11KeyMonitor& operator=(const X11KeyMonitor&) = delete;

    // False when the display cannot be reached or lacks XInput 2.2 or XKB.
    bool start(std::function<void(const ObservedEvent&)> onEvent) override;
    void stop() override;
    bool isSecureEventInputEnabled() override { return false; }

    struct Session;

private:
    std::shared_ptr<MainQueue> m_mainQueue;
    QString m_display;
    std::shared_ptr<const Clock> m_clock;
    OwnKeyEvents* m_ownEvents = nullptr;
    ModifierReports m_modifierReports;
    std::unique_ptr<Session> m_session;
};

} // namespace tulvo
