#pragma once

// What the feature modules still in this directory ask of the application itself: the desktop's look,
// quitting, the settings window and the tray menu. A module that moves into its area takes only the
// interfaces it uses.
//
// Main thread.

#include "core/ApplicationQuitting.h"
#include "settings/DesktopAppearance.h"
#include "settings/SettingsOpening.h"

namespace tulvo {

class AppShell : public DesktopAppearance, public ApplicationQuitting, public SettingsOpening {
public:
    // The tray menu shows what changed (a paste queue's progress).
    virtual void rebuildTray() = 0;
};

} // namespace tulvo
