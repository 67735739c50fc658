#pragma once

// Pausing clipboard capture: without end, for a number of minutes, or for a number the user typed;
// resuming by hand or when a timed pause ends. The pause lives in the clipboard capture's settings
// (`paused`, `pausedUntil`), so a timed pause survives a restart: the launch re-arms its end from the
// saved settings through scheduleExpiry().
//
// Each change is written to the capture record of the settings service, which saves it and tells the
// record's subscribers: the clipboard monitor, whose capture config carries the pause flag, and the
// tray, which redraws its menu and icon.
//
// The tray's pause rows are its commands (offerCommands()): pausing without end, for each fixed
// duration (tray_command::pauseDurations) or for typed minutes while recording, resuming while paused.
//
// The end of a timed pause is a main-queue delay, measured on the injected clock. Main thread.

#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/Subscription.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace tulvo {

struct ClipboardCaptureSettings;
class CommandRegistry;
class Localizer;
class MainQueue;
class SettingsService;

// Asks the user how many minutes to pause for (the tray's custom pause); none: cancelled.
class PauseMinutesAsking {
public:
    virtual ~PauseMinutesAsking() = default;
    virtual std::optional<QString> askPauseMinutes() = 0;

protected:
    PauseMinutesAsking() = default;
    PauseMinutesAsking(const PauseMinutesAsking&) = default;
    PauseMinutesAsking& operator=(const PauseMinutesAsking&) = default;
};

class CapturePause {
public:
    // The longest pause that can be typed: seven days.
    static constexpr std::int64_t kLongestCustomMinutes = 10080;
    // `settings` must outlive the pause.
    CapturePause(SettingsService& settings, std::shared_ptr<const Clock> clock,
                 std::shared_ptr<MainQueue> mainQueue);
    ~CapturePause();

    CapturePause(const CapturePause&) = delete;
    CapturePause& operator=(const CapturePause&) = delete;

    // Pauses until `until` (seconds since 1970), or without end.
    void pause(std::optional<double> until);
    // Pauses for that many minutes from now; below 1 does nothing.
    void pauseForMinutes(std::int64_t minutes);
    // Pauses for the minutes typed into the custom pause field; false (and nothing happens) when the
    // text is not a whole number above 0. More than kLongestCustomMinutes pauses for that long.
    bool pauseForTypedMinutes(const QString& text);
    void resume();

    // Registers the tray's pause and resume commands for as long as the pause lasts. The custom pause
    // asks `askMinutes` for the typed minutes; `texts` words the resume row with the time left.
    // `commands`, `texts` and `askMinutes` must outlive the pause.
    void offerCommands(CommandRegistry& commands, const Localizer& texts, PauseMinutesAsking& askMinutes);

    // Arms the end of the timed pause in `settings`, or clears it. An end already passed resumes now.
    void scheduleExpiry(const ClipboardCaptureSettings& settings);
    // Whether an end is armed.
    bool hasPendingExpiry() const { return m_expiryArmed; }

    // The minutes of a typed custom pause, capped at kLongestCustomMinutes; none unless the text,
    // without surrounding spaces and tabs, is a decimal number (optional sign) above 0.
    static std::optional<std::int64_t> typedMinutes(const QString& text);
    // "15 min", "1 h", "1 h 1 min": the remaining time of a pause, in whole minutes rounded up and at
    // least one.
    static QString remainingText(const Localizer& texts, double seconds);

private:
    void cancelExpiry();
    SettingsService& m_settings;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<MainQueue> m_mainQueue;
    Cancellable m_expiry;
    bool m_expiryArmed = false;
    // Tells an old timer's late arrival from the current one.
    std::uint64_t m_expiryGeneration = 0;
    Subscription m_commands;
    Lifetime m_lifetime;
};

} // namespace tulvo
