#pragma once

// The look every window shares: light, dark or the desktop's, and the accent colour. Kept under
// "appearanceMode" and "accentColor", each by the raw name of its choice (a name of no choice reads
// as the default); neither is registered with the user defaults.

#include "settings/Appearance.h"
#include "settings/SettingsRecord.h"

#include <span>

namespace tulvo {

struct LookSettings {
    AppearanceMode appearanceMode = AppearanceMode::system;
    AccentColor accentColor = AccentColor::graphite;

    bool operator==(const LookSettings&) const = default;
    static std::span<const StoredField<LookSettings>> storedFields();
};

} // namespace tulvo
