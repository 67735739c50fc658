#include "settings/AppSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tulvo {

AppSettings AppSettings::defaults(const BuildTarget& target)
{
    AppSettings settings;
    settings.launchAtLogin = target.launchesAtLoginByDefault();
    return settings;
}

const AppSettings& AppSettings::defaults()
{
    static const AppSettings settings = defaults(BuildTarget::current());
    return settings;
}

double AppSettings::clampedBarHeight(double height)
{
    return std::min(barHeightRange.upper, std::max(barHeightRange.lower, height));
}

AppSettings::WindowSize AppSettings::clampedWindowSize(double width, double height)
{
    return WindowSize{std::min(windowWidthRange.upper, std::max(windowWidthRange.lower, width)),
                      std::min(windowHeightRange.upper, std::max(windowHeightRange.lower, height))};
}

AppSettings::PauseRemaining AppSettings::pauseRemainingComponents(double seconds)
{
    double minutes = std::ceil(seconds / 60);
    if (std::isnan(minutes) || minutes < 2) minutes = 1;
    // 2^63 is the first double beyond the integer range.
    constexpr double kBeyondRange = 9223372036854775808.0;
    const std::int64_t whole = minutes >= kBeyondRange ? std::numeric_limits<std::int64_t>::max()
                                                       : static_cast<std::int64_t>(minutes);
    return PauseRemaining{whole / 60, whole % 60};
}

CaptureConfig AppSettings::captureConfig() const
{
    QSet<QString> identifiers;
    for (const BlockedAppEntry& entry : blockedApps)
        identifiers.insert(entry.bundleID);

    CaptureConfig config;
    config.mode = captureMode;
    if (captureMode == CaptureConfig::Mode::blacklist)
        config.blacklist = identifiers;
    else
        config.whitelist = identifiers;
    config.isPaused = paused;
    config.activeInterval = CaptureConfig::kDefaultActiveInterval;
    config.idleInterval = CaptureConfig::kDefaultIdleInterval;
    config.idleAfter = CaptureConfig::kDefaultIdleAfter;
    config.retentionPolicy = retentionPolicy();
    return config;
}

RetentionPolicy AppSettings::retentionPolicy() const
{
    return RetentionPolicy::fromSettings(historyLimit, retentionDays);
}

} // namespace tulvo
