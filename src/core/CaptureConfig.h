#pragma once

// The clipboard monitor's capture settings, handed to ClipCapturing::apply.

#include "core/RetentionPolicy.h"

#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

namespace tulvo {

struct CaptureConfig {
    // blacklist: capture everything but the listed applications; whitelist: only the listed ones.
    enum class Mode { blacklist, whitelist };

    // Polling of the monitor, in seconds.
    static constexpr double kDefaultActiveInterval = 0.2;
    static constexpr double kDefaultIdleInterval = 1.0;
    static constexpr double kDefaultIdleAfter = 20.0;

    Mode mode = Mode::blacklist;
    QSet<QString> blacklist; // application bundle identifiers
    QSet<QString> whitelist;
    bool isPaused = false;
    double activeInterval = kDefaultActiveInterval;
    double idleInterval = kDefaultIdleInterval;
    double idleAfter = kDefaultIdleAfter;
    RetentionPolicy retentionPolicy = RetentionPolicy::standard();

    bool operator==(const CaptureConfig&) const = default;

    // Blacklist mode with both sets empty, not paused, 0.2 / 1.0 / 20.0 seconds, standard retention.
    static CaptureConfig defaults() { return {}; }
};

// "blacklist" / "whitelist".
QString rawName(CaptureConfig::Mode mode);
std::optional<CaptureConfig::Mode> captureModeFromRaw(QStringView raw);

} // namespace tulvo
