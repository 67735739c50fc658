#pragma once

// A keyboard watcher a test feeds by hand: delivered events reach the started callback at once,
// on the test's thread.

#include "platform/SyntheticEvents.h"

namespace tulvo {

class FakeKeyEventMonitoring final : public KeyEventMonitoring {
public:
    bool start(std::function<void(const ObservedEvent&)> onEvent) override;
    void stop() override;
    bool isSecureEventInputEnabled() override;

    // Makes start() fail, as when no watcher can be created.
    void setStartable(bool startable) { m_startable = startable; }
    void setSecureEventInput(bool on) { m_secureInput = on; }

    // Hands the event to the watcher's callback; false when not watching.
    bool deliver(const ObservedEvent& event);
    // A key press that types `text` (no modifiers, key code 0 unless given).
    bool typeKey(const QString& text, std::uint16_t keyCode = 0, std::uint64_t flags = 0);
    // One key press per character of `text`; space, tab and line feed come with their key codes.
    void typeText(const QString& text);

    bool isWatching() const { return static_cast<bool>(m_onEvent); }
    int starts() const { return m_starts; }
    int stops() const { return m_stops; }
    int secureInputQueries() const { return m_secureInputQueries; }

private:
    std::function<void(const ObservedEvent&)> m_onEvent;
    bool m_startable = true;
    bool m_secureInput = false;
    int m_starts = 0;
    int m_stops = 0;
    int m_secureInputQueries = 0;
};

} // namespace tulvo
