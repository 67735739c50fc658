#pragma once

// The application's own questions and alerts, answered by the test.

#include "ui/ApplicationPrompts.h"

#include <QString>

#include <functional>
#include <optional>

namespace tulvo {

struct TestPrompts final : ApplicationPrompts {
    // Whether the desktop has a tray, as the delegate asks; none: no tray.
    std::function<bool()> tray;
    // Hears the alert that the application cannot start; none: nobody reads it.
    std::function<void(const QString& message, const QString& details)> alert;
    // The typed duration of a custom pause; none: the question is cancelled.
    std::function<std::optional<QString>()> pauseMinutes;

    bool trayAvailable() override { return tray && tray(); }
    void alertFatal(const QString&, const QString& message, const QString& details) override
    {
        if (alert) alert(message, details);
    }
    std::optional<QString> askPauseMinutes(const Localizer&) override
    {
        return pauseMinutes ? pauseMinutes() : std::nullopt;
    }
};

} // namespace tulvo
