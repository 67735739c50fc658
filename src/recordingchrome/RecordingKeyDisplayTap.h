#pragma once

// Turns the user's key presses and modifier presses, seen by a listen-only keyboard watcher, into the
// short strings the key pill shows: a shortcut in the desktop's key names ("Ctrl+C",
// "Ctrl+Shift+4"), a special key ("Return", "Shift+Tab", "Ctrl+Alt+Left"), the modifiers held when
// one goes down ("Ctrl", then "Ctrl+Shift"), or one typed character ("A", "!", "␣") that the pill may
// join into a word. Releasing a modifier shows nothing. The watcher only listens: nothing is taken
// from other programs, and nothing typed is ever logged.
//
// Privacy: while the probe says a password may be typed, typed characters are dropped and only
// shortcuts held with Ctrl, Alt or Super, special keys and modifier presses reach the callback.
// The probe is asked for typed characters only. With a clock, a "no" is kept for the rest of a run
// of typed characters (each within kRunGapSeconds of the one before, no other key or modifier press
// between, at most kMaxAnswerAgeSeconds old): the X11 probe takes the keyboard for a round trip,
// and a key pressed then goes astray. A "yes" is never kept, and a run ends at any shortcut,
// special key, modifier press or pause, so a passphrase prompt that opens is asked about afresh.
//
// Main thread: the watcher delivers its events on the main thread, and the callback is called there.

#include "core/Clock.h"
#include "platform/PasswordEntryProbing.h"
#include "platform/SyntheticEvents.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class RecordingKeyDisplayTap {
public:
    struct Combo {
        QString text;
        // A typed character, which the pill may join to the previous ones.
        bool isPlain = false;
        bool operator==(const Combo&) const = default;
    };
    using OnCombo = std::function<void(const QString& text, bool isPlainChar)>;

    // A run of typed characters goes on while each follows the one before within this time.
    static constexpr double kRunGapSeconds = 0.6;
    // A "no" of the probe is asked again after this long, even within a run.
    static constexpr double kMaxAnswerAgeSeconds = 3.0;

    // `monitor` must report key presses and modifier changes; `probe` is asked before a typed
    // character is shown. Neither is null. Without a `clock` the probe is asked for every typed
    // character.
    RecordingKeyDisplayTap(std::unique_ptr<KeyEventMonitoring> monitor,
                           std::shared_ptr<PasswordEntryProbing> probe,
                           std::shared_ptr<const Clock> clock = nullptr);
    ~RecordingKeyDisplayTap();
    RecordingKeyDisplayTap(const RecordingKeyDisplayTap&) = delete;
    RecordingKeyDisplayTap& operator=(const RecordingKeyDisplayTap&) = delete;

    // Set by the owner before start().
    OnCombo onCombo;

    // Stops a running watch, then starts watching; false when the keyboard cannot be watched.
    bool start();
    // Harmless when not started.
    void stop();
    bool isRunning() const { return m_running; }

    // The display string of a key press, or none (a dead key, a key without a name or character).
    static std::optional<Combo> combo(const ObservedEvent& event);
    // The names of the modifiers in `flags` (KeyFlags), in the order Ctrl, Alt, Shift, Super, joined
    // by "+"; empty when none is held.
    static QString modifierNames(std::uint64_t flags);

private:
    void handle(const ObservedEvent& event);
    bool passwordMayBeTyped();

    std::unique_ptr<KeyEventMonitoring> m_monitor;
    std::shared_ptr<PasswordEntryProbing> m_probe;
    std::shared_ptr<const Clock> m_clock;
    std::uint64_t m_lastFlags = 0;
    bool m_running = false;
    // When the probe last said no within the current run (negative: no run), and when the run's
    // last typed character came.
    double m_clearedAt = -1;
    double m_lastTypedAt = -1;
};

} // namespace tulvo
