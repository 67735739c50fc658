#pragma once

// A quick second press of one modifier key (Ctrl, Alt or Super), pressed alone, runs a callback.
//
// DoubleTapDetector is the timing: a press of the target alone starts a possible double tap, a
// second lone press at most 0.3 s later fires it. Any key press, or any other combination of
// modifiers, in between cancels it; how long a key is held and when it is released do not matter.
// After a firing the next press starts anew, so three quick presses fire once and four twice.
//
// DoubleTapMonitor feeds a detector from the global keyboard monitor. One watcher sees every event
// once, so no event needs to be recognised as already handled.

#include "hotkeys/GlobalKeyboardMonitor.h"
#include "settings/SettingsChoices.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

// The key flag of a modifier (KeyFlags); none for `off`.
std::optional<std::uint64_t> eventFlag(DoubleTapModifier modifier);

class DoubleTapDetector {
public:
    static constexpr double kMaximumInterval = 0.3;
    // Shift, Control, Option and Command: Caps Lock and the like take no part.
    static constexpr std::uint64_t kWatchedFlags = 0x1E0000;

    explicit DoubleTapDetector(std::uint64_t targetFlag) : m_target(targetFlag) {}

    // The modifiers held after a change, at `timestamp` seconds; true when this completes a double tap.
    bool flagsChanged(std::uint64_t flags, double timestamp);
    // A key was pressed: the pending first press is dropped.
    void keyDown() { m_firstPress.reset(); }

    bool isPending() const { return m_firstPress.has_value(); }

private:
    std::uint64_t m_target;
    std::optional<double> m_firstPress;
};

class DoubleTapMonitor {
public:
    // A monitor of `modifier`, or none for `off`, in the App Store channel, or when the keyboard
    // cannot be watched. `handler` runs on every double tap.
    static std::unique_ptr<DoubleTapMonitor> make(DoubleTapModifier modifier, GlobalKeyboardMonitor& keyboard,
                                                  std::function<void()> handler,
                                                  const BuildTarget& target = BuildTarget::current());
    ~DoubleTapMonitor();
    DoubleTapMonitor(const DoubleTapMonitor&) = delete;
    DoubleTapMonitor& operator=(const DoubleTapMonitor&) = delete;

    // Stops watching; the monitor never fires again.
    void stop();

private:
    DoubleTapMonitor(std::uint64_t target, GlobalKeyboardMonitor& keyboard, std::function<void()> handler);

    DoubleTapDetector m_detector;
    GlobalKeyboardMonitor& m_keyboard;
    std::function<void()> m_handler;
    std::optional<GlobalKeyboardMonitor::Token> m_token;
};

} // namespace tulvo
