#pragma once

// What clipboard capture records: whether it is paused (and until when), and the application filter
// with its mode. Kept under "paused" (a Boolean, false registered), "pausedUntil" (a number, removed
// when there is no end), "blockedApps" (a JSON array read entry by entry, see SettingsStore.h),
// "captureMode" (a raw name, the blacklist for any other) and "blockedAppsSeededDefaultsV1" (a
// Boolean written only when it changes).

#include "core/CaptureConfig.h"
#include "core/RetentionPolicy.h"
#include "settings/BlockedAppEntry.h"
#include "settings/SettingsRecord.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tulvo {

struct ClipboardCaptureSettings {
    // Clipboard capture is paused.
    bool paused = false;
    // When a timed pause ends, seconds since 1970 (UTC); absent for a pause without end.
    std::optional<double> pausedUntil;
    // The applications of the application filter, in the user's order.
    std::vector<BlockedAppEntry> blockedApps;
    // Whether `blockedApps` are skipped (blacklist) or the only ones recorded (whitelist).
    CaptureConfig::Mode mode = CaptureConfig::Mode::blacklist;
    // The default exclusions were offered once; whatever the user removes afterwards stays removed.
    bool blockedAppsSeeded = false;

    struct PauseRemaining {
        std::int64_t hours = 0;
        std::int64_t minutes = 0;
        bool operator==(const PauseRemaining&) const = default;
    };
    // Hours and minutes of a remaining pause, rounded up to whole minutes and at least one minute.
    // Seconds that are not a number count as none; more than fits is capped.
    static PauseRemaining pauseRemainingComponents(double seconds);

    // What the clipboard monitor records: the filter's identifiers in the list of the mode, the pause
    // flag (not the pause's end), the standard polling and the history's `retention`.
    CaptureConfig captureConfig(const RetentionPolicy& retention) const;

    bool operator==(const ClipboardCaptureSettings&) const = default;
    static std::span<const StoredField<ClipboardCaptureSettings>> storedFields();
};

} // namespace tulvo
