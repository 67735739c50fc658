#pragma once

// The one road by which the program watches the keyboard of every application: modifier changes
// and key presses, wherever the keyboard is. Any number of handlers share one watcher, which runs
// while at least one handler is installed. In the App Store channel nothing is installed.
//
// Events are stamped with the clock's uptime when they reach the main thread. Everything here runs
// on the main thread; a handler may install or remove handlers, itself included.

#include "platform/SyntheticEvents.h"
#include "product/BuildTarget.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace tulvo {

class Clock;

class GlobalKeyboardMonitor {
public:
    enum EventMask : std::uint32_t {
        flagsChanged = 1 << 0,
        keyDown = 1 << 1,
    };
    struct Event {
        // flagsChanged or keyDown.
        ObservedEvent::Type type = ObservedEvent::Type::keyDown;
        std::uint16_t keyCode = 0;
        // The modifiers held (KeyFlags); after a flags change, those held after it.
        std::uint64_t flags = 0;
        // Seconds since the machine started.
        double timestamp = 0;
    };
    using Handler = std::function<void(const Event&)>;
    using Token = std::uint64_t;

    // `watcher` must report flag changes.
    GlobalKeyboardMonitor(std::unique_ptr<KeyEventMonitoring> watcher, std::shared_ptr<const Clock> clock,
                          BuildTarget target = BuildTarget::current());
    ~GlobalKeyboardMonitor();
    GlobalKeyboardMonitor(const GlobalKeyboardMonitor&) = delete;
    GlobalKeyboardMonitor& operator=(const GlobalKeyboardMonitor&) = delete;

    // The handler's token, or none in the App Store channel or when the keyboard cannot be watched.
    std::optional<Token> install(std::uint32_t mask, Handler handler);
    // Removes an installed handler; unknown tokens are ignored.
    void remove(Token token);

    bool isWatching() const { return m_watching; }

private:
    struct Entry {
        std::uint32_t mask = 0;
        Handler handler;
    };
    void dispatch(const ObservedEvent& event);

    std::unique_ptr<KeyEventMonitoring> m_watcher;
    std::shared_ptr<const Clock> m_clock;
    BuildTarget m_target;
    std::map<Token, std::shared_ptr<const Entry>> m_entries;
    Token m_nextToken = 1;
    bool m_watching = false;
};

} // namespace tulvo
