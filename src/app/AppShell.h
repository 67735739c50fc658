#pragma once

// What the feature modules still in this directory ask of the application itself: the desktop's look,
// quitting and the settings window. A module that moves into its area takes only the interfaces it
// uses.
//
// Main thread.

#include "core/ApplicationQuitting.h"
#include "settings/DesktopAppearance.h"
#include "settings/SettingsOpening.h"

namespace tulvo {

class AppShell : public DesktopAppearance, public ApplicationQuitting, public SettingsOpening {};

} // namespace tulvo
