#pragma once

// Opening the settings window, as the features that lead to it ask for it (the panel's menus, the
// tray). The settings window's module answers; in builds without the window nothing opens.
//
// Main thread.

#include "settings/SettingsPlaces.h"

namespace tulvo {

class SettingsOpening {
public:
    virtual ~SettingsOpening() = default;
    // Shows the window at `target`, also when it is already up on another page.
    virtual void openSettings(const SettingsTarget& target) = 0;
    // Whether the settings window has the keyboard.
    virtual bool settingsHaveKeyboard() const = 0;
};

} // namespace tulvo
