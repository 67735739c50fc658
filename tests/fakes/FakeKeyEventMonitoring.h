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
    void setStartable(bool startable) { startable_ = startable; }
    void setSecureEventInput(bool on) { secureInput_ = on; }

    // Hands the event to the watcher's callback; false when not watching.
    bool deliver(const ObservedEvent& event);
    // A key press that types `text` (no modifiers, key code 0 unless given).
    bool typeKey(const QString& text, std::uint16_t keyCode = 0, std::uint64_t flags = 0);
    // One key press per character of `text`; space, tab and line feed come with their key codes.
    void typeText(const QString& text);

    bool isWatching() const { return static_cast<bool>(onEvent_); }
    int starts() const { return starts_; }
    int stops() const { return stops_; }
    int secureInputQueries() const { return secureInputQueries_; }

private:
    std::function<void(const ObservedEvent&)> onEvent_;
    bool startable_ = true;
    bool secureInput_ = false;
    int starts_ = 0;
    int stops_ = 0;
    int secureInputQueries_ = 0;
};

} // namespace tulvo
