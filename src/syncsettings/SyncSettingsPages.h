#pragma once

// What the sync hands the settings window: the search entries that lead into the clipboard
// section's sync sub-tab, which the sync builds too (SyncSettingsModule.h). They are found only in a
// build with sync, and only where the section offers the sub-tab.
//
// Main thread.

#include "settingswindow/SettingsPageContribution.h"

#include <vector>

namespace tulvo {

std::vector<SettingsPageContribution> syncSettingsPages();

} // namespace tulvo
