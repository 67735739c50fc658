#pragma once

// Presentation mode's choices, each in the form it is stored in under its "presentation." key
// (PresentationPreferences.h reads them with their defaults and clamps): the presented displays
// ("allScreens" or else the current screen), the magnifier and its zoom, the spotlight radius,
// whether a start draws at once, the backdrop, the last tool (a case name) and colour (an index into
// the live palette), the effects' colour and switches, how long ink stays (seconds), and the
// toolbar's floating position (fractions) and dock (edge and fraction along it). None: never stored.
//
// Every key is written only when its value differs from what is read from it, so a value stored in
// another form that reads the same stays as it is.

#include "settings/SettingsRecord.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace tulvo {

struct PresentationSettings {
    std::optional<QString> scope;
    bool magnifier = false;
    std::optional<double> magnifierZoom;
    std::optional<double> spotlightRadius;
    bool startsAnnotating = true;
    std::optional<QString> backdrop;
    std::optional<QString> lastTool;
    std::int64_t lastColor = 0;
    std::optional<QString> effectColor;
    bool effectCursor = false;
    bool effectSpotlight = false;
    bool effectRipple = false;
    bool effectKeyDisplay = false;
    std::int64_t inkLifetime = 0;
    std::optional<double> toolbarRelX;
    std::optional<double> toolbarRelY;
    std::optional<QString> toolbarDock;
    std::optional<double> toolbarDockAlong;

    bool operator==(const PresentationSettings&) const = default;
    static std::span<const StoredField<PresentationSettings>> storedFields();
};

} // namespace tulvo
