#pragma once

// The general choices of the settings window's first page that the launch follows: whether the
// program starts at login and whether the clipboard panel opens when it starts. Kept under
// "launchAtLogin" and "showPanelAtStartup", registered Booleans.

#include "settings/SettingsRecord.h"

#include <span>

namespace tulvo {

struct BuildTarget;

struct GeneralSettings {
    // The application registers itself to start at login.
    bool launchAtLogin = false;
    // The clipboard panel opens when the application starts.
    bool showPanelAtStartup = true;

    // Whether the program starts at login by default depends on the build.
    static GeneralSettings defaults(const BuildTarget& target);
    static GeneralSettings defaults();

    bool operator==(const GeneralSettings&) const = default;
    static std::span<const StoredField<GeneralSettings>> storedFields();
};

} // namespace tulvo
