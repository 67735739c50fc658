#pragma once

// The desktop's keyboard and application services that pasting and text expansion need, as seams:
// posting synthetic key events, watching the user's typing, and finding, activating and checking
// the application in front. The Linux layer implements them over X11; tests use fakes.
//
// Key codes and modifier flags keep the vocabulary the stored bindings use; the platform layer maps
// them to its own keys (Command is Ctrl, Control is Super, Option is Alt).

#include "platform/Workspace.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace tulvo {

namespace KeyFlags {
inline constexpr std::uint64_t shift = 0x20000;
inline constexpr std::uint64_t control = 0x40000;
inline constexpr std::uint64_t option = 0x80000;
inline constexpr std::uint64_t command = 0x100000;
} // namespace KeyFlags

namespace KeyCodes {
inline constexpr std::uint16_t v = 9;
inline constexpr std::uint16_t returnKey = 36;
inline constexpr std::uint16_t tab = 48;
inline constexpr std::uint16_t space = 49;
inline constexpr std::uint16_t deleteBackward = 51;
inline constexpr std::uint16_t escape = 53;
inline constexpr std::uint16_t keypadEnter = 76;
inline constexpr std::uint16_t home = 115;
inline constexpr std::uint16_t pageUp = 116;
inline constexpr std::uint16_t end = 119;
inline constexpr std::uint16_t pageDown = 121;
inline constexpr std::uint16_t leftArrow = 123;
inline constexpr std::uint16_t rightArrow = 124;
inline constexpr std::uint16_t downArrow = 125;
inline constexpr std::uint16_t upArrow = 126;
} // namespace KeyCodes

// Tags the program puts on the key events it posts, so its own key watchers can tell them apart.
namespace EventTags {
inline constexpr std::int64_t routing = 0x544C5254;    // "TLRT"
inline constexpr std::int64_t pasteQueue = 0x544C5051; // "TLPQ"
inline constexpr std::int64_t expansion = 0x544C4558;  // "TLEX"
// The marker key of a hold of the user's keys (see EventPosting::postHoldMarker).
inline constexpr std::int64_t holdMarker = 0x544C484D; // "TLHM"
inline constexpr bool isOwn(std::int64_t tag)
{
    return tag == routing || tag == pasteQueue || tag == expansion || tag == holdMarker;
}
} // namespace EventTags

// One synthetic key event.
struct KeyEvent {
    bool isKeyDown = true;
    std::uint16_t keyCode = 0;
    std::uint64_t flags = 0;
    // The text the event types; used with key code 0.
    QString text;
    // The own-event tag; 0 for none.
    std::int64_t userData = 0;

    bool operator==(const KeyEvent&) const = default;
};

// Where a posted event enters the input stream: the session tap (where the program's own key
// watchers see it) or after it.
enum class EventTapLocation { session, annotatedSession };

class EventPosting {
public:
    virtual ~EventPosting() = default;

    // Whether this process may post key events.
    virtual bool preflightPostEventAccess() = 0;
    // Asks the user for that permission (may show a prompt); no answer.
    virtual void requestPostEventAccess() = 0;
    // Posts one event. An event the platform cannot express is dropped.
    virtual void post(const KeyEvent& event, EventTapLocation location) = 0;
    // Whether the keyboard input source is an input method (composition), not a plain layout.
    virtual bool inputSourceIsInputMethod() = 0;

    // Keeps what the user types from every application until the matching releaseUserKeys(), so
    // that events posted meanwhile arrive as one piece; the held keys then arrive after them, in
    // the order they were typed. Holds nest: the keys go out when the last one ends. Every call is
    // paired with a release, also when it returns false (the keyboard could not be held, say
    // because another program holds it: the user's keys keep arriving as typed).
    virtual bool holdUserKeys() = 0;
    virtual void releaseUserKeys() = 0;
    // Whether the user's keys are held now (until the held ones have been delivered).
    virtual bool isHoldingUserKeys() = 0;
    // A hold begins a moment after the key that asked for it: keys typed in that moment reached the
    // application. To tell them from the held ones, this posts a marker key into the hold, which the
    // key watchers report in its place among the user's keys (a key-down tagged
    // EventTags::holdMarker, typing nothing). False when not holding or no marker can be posted.
    virtual bool postHoldMarker() = 0;
    // How many of the user's key presses (modifier keys not counted) the hold received before its
    // marker; none when no marker was posted or it has not reached the hold (yet).
    virtual std::optional<int> keysHeldBeforeMarker() = 0;
    // The modifiers the user holds down now, as key flags (Caps Lock and Num Lock are not among them).
    virtual std::uint64_t modifiersHeldDown() = 0;

protected:
    EventPosting() = default;
    EventPosting(const EventPosting&) = default;
    EventPosting& operator=(const EventPosting&) = default;
};

// The running applications as paste targets: the workspace's view of them (the application in
// front above all), and bringing one to the front and checking that it got there.
class ApplicationControl : public Workspace {
public:
    virtual bool isTerminated(const RunningApplication& app) = 0;
    // Whether the application reports itself active (its window is active and holds the focus).
    virtual bool isActive(const RunningApplication& app) = 0;
    // Brings the application to the front, ignoring other applications.
    virtual void activate(const RunningApplication& app) = 0;
    // Whether this process may inspect other applications' interfaces.
    virtual bool isAccessibilityTrusted() = 0;
    // The process that holds the keyboard focus, when it can be known and may be activated.
    virtual std::optional<std::int32_t> focusedApplicationProcessID() = 0;
    virtual std::int32_t ownProcessID() = 0;

protected:
    ApplicationControl() = default;
    ApplicationControl(const ApplicationControl&) = default;
    ApplicationControl& operator=(const ApplicationControl&) = default;
};

// One event seen by the keyboard watcher. `flagsChanged` (a modifier key pressed or released, with
// the modifiers held afterwards in `flags`) comes only from watchers asked to report it.
struct ObservedEvent {
    enum class Type { keyDown, mouseDown, tapDisabled, flagsChanged };
    Type type = Type::keyDown;
    std::uint16_t keyCode = 0;
    std::uint64_t flags = 0;
    // What the key types, at most a few characters; empty when nothing.
    QString text;
    // The own-event tag when the program posted the event itself; else 0.
    std::int64_t userData = 0;

    bool operator==(const ObservedEvent&) const = default;
};

// A listen-only watcher of the user's key presses and mouse clicks in every application.
class KeyEventMonitoring {
public:
    virtual ~KeyEventMonitoring() = default;

    // Starts watching; events arrive on the main thread. False when watching is not possible.
    virtual bool start(std::function<void(const ObservedEvent&)> onEvent) = 0;
    virtual void stop() = 0;
    // Whether a password field or the like holds secure input now.
    virtual bool isSecureEventInputEnabled() = 0;

protected:
    KeyEventMonitoring() = default;
    KeyEventMonitoring(const KeyEventMonitoring&) = default;
    KeyEventMonitoring& operator=(const KeyEventMonitoring&) = default;
};

} // namespace tulvo
