#pragma once

// Watches what the user types in every application, for text expansion. It only listens: events
// are never changed, delayed or swallowed. Each key press or mouse click becomes one of three
// reports (a typed character, a backspace, or a reset meaning the recently typed text no longer
// counts), or nothing. Events the program posted itself carry one of its tags and are ignored.

#include "core/Lifetime.h"
#include "platform/SyntheticEvents.h"

#include <QString>

#include <functional>
#include <memory>

namespace tulvo {

class KeystrokeTap {
public:
    // What one observed event means for the typed text.
    struct Report {
        enum class Kind { none, character, backspace, reset };
        Kind kind = Kind::none;
        QString character; // with Kind::character only

        bool operator==(const Report&) const = default;

        static Report nothing() { return {}; }
        static Report reset() { return {Kind::reset, {}}; }
        static Report backspace() { return {Kind::backspace, {}}; }
        static Report typed(QString character) { return {Kind::character, std::move(character)}; }
    };

    // The longest key text that is read; longer texts are not one typed character.
    static constexpr qsizetype kMaxKeyTextUnits = 8;

    KeystrokeTap(KeyEventMonitoring& monitor, ApplicationControl& applications);
    ~KeystrokeTap();
    KeystrokeTap(const KeystrokeTap&) = delete;
    KeystrokeTap& operator=(const KeystrokeTap&) = delete;

    // Called on the main thread; an unset callback drops that report.
    std::function<void(const QString& character)> onCharacter;
    std::function<void()> onBackspace;
    std::function<void()> onReset;
    // Every key press seen, the program's own included, before its report: which key came after
    // which.
    std::function<void(const ObservedEvent& event)> onKeyDown;

    // (Re)starts watching. False without accessibility trust or when the watcher cannot start.
    bool start();
    // Stops watching; harmless when not running.
    void stop();
    bool isRunning() const { return m_running; }

    // The report for one event. Secure input is asked only for key presses that get that far.
    static Report classify(const ObservedEvent& event, const std::function<bool()>& isSecureInputOn);
    // The single character a key text types, if it types exactly one that is not a line break.
    static std::optional<QString> typedCharacter(const QString& text);

private:
    void handle(const ObservedEvent& event);

    KeyEventMonitoring& m_monitor;
    ApplicationControl& m_applications;
    bool m_running = false;
    // One per start: events delivered after a stop (or after this tap is gone) are dropped.
    std::unique_ptr<Lifetime> m_session;
};

} // namespace tulvo
