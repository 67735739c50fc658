#include "history/ClipboardCaptureSettings.h"

#include "settings/StoredFieldKinds.h"

#include <QSet>
#include <QString>

#include <cmath>
#include <limits>

namespace tulvo {

ClipboardCaptureSettings::PauseRemaining ClipboardCaptureSettings::pauseRemainingComponents(double seconds)
{
    double minutes = std::ceil(seconds / 60);
    if (std::isnan(minutes) || minutes < 2) minutes = 1;
    // 2^63 is the first double beyond the integer range.
    constexpr double kBeyondRange = 9223372036854775808.0;
    const std::int64_t whole = minutes >= kBeyondRange ? std::numeric_limits<std::int64_t>::max()
                                                       : static_cast<std::int64_t>(minutes);
    return PauseRemaining{whole / 60, whole % 60};
}

CaptureConfig ClipboardCaptureSettings::captureConfig(const RetentionPolicy& retention) const
{
    QSet<QString> identifiers;
    for (const BlockedAppEntry& entry : blockedApps)
        identifiers.insert(entry.bundleID);

    CaptureConfig config;
    config.mode = mode;
    if (mode == CaptureConfig::Mode::blacklist)
        config.blacklist = identifiers;
    else
        config.whitelist = identifiers;
    config.isPaused = paused;
    config.activeInterval = CaptureConfig::kDefaultActiveInterval;
    config.idleInterval = CaptureConfig::kDefaultIdleInterval;
    config.idleAfter = CaptureConfig::kDefaultIdleAfter;
    config.retentionPolicy = retention;
    return config;
}

std::span<const StoredField<ClipboardCaptureSettings>> ClipboardCaptureSettings::storedFields()
{
    using namespace stored_field;
    using R = ClipboardCaptureSettings;
    static const std::vector<StoredField<R>> fields{
        field<Flag, registered>(&R::paused, "paused"),
        field<OptionalReal>(&R::pausedUntil, "pausedUntil"),
        field<List<BlockedAppEntry>>(&R::blockedApps, "blockedApps"),
        field<Choice>(&R::mode, "captureMode"),
        kept<Flag>(&R::blockedAppsSeeded, "blockedAppsSeededDefaultsV1"),
    };
    return fields;
}

} // namespace tulvo
