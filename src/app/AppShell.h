#pragma once

// What the feature modules ask of the application itself: the desktop's look (DesktopAppearance), the tray
// menu, the settings window and quitting. The application (AppDelegate) answers them; requests between
// features go through the interfaces their receivers declare, not through here.
//
// Main thread.

#include "settings/DesktopAppearance.h"
#include "settings/SettingsPlaces.h"

namespace tulvo {

class AppShell : public DesktopAppearance {
public:
    // The tray menu shows what changed (a paste queue's progress).
    virtual void rebuildTray() = 0;
    virtual void quit() = 0;
    // Shows the settings window at `target` (in builds that have it), also when it is already up on
    // another page.
    virtual void openSettings(const SettingsTarget& target) = 0;
    // Whether the settings window has the keyboard.
    virtual bool settingsHaveKeyboard() const = 0;
};

} // namespace tulvo
