#pragma once

// What the selection overlay remembers between sessions: the loupe's zoom ("screenshot.loupeZoom", a
// number), the last region taken ("screenshot.lastRegionGlobal", its region text) and whether the hint
// panel stays hidden ("screenshot.hintPanelHidden"). A save leaves each key as it is stored until its
// value changes.

#include "settings/SettingsRecord.h"

#include <QString>

#include <optional>
#include <span>

namespace tulvo {

struct ScreenshotOverlaySettings {
    // The loupe zoom as last set; none: the overlay's first zoom.
    std::optional<double> loupeZoom;
    // The last region taken on the overlay, in global coordinates as its region text; none: none yet.
    std::optional<QString> lastRegionGlobal;
    // The overlay's hint panel stays hidden.
    bool hintPanelHidden = false;

    bool operator==(const ScreenshotOverlaySettings&) const = default;
    static std::span<const StoredField<ScreenshotOverlaySettings>> storedFields();
};

} // namespace tulvo
