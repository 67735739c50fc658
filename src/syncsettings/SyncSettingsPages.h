#pragma once

// What the sync hands the settings window: the clipboard section's sync sub-tab (which the sync
// builds, SyncSettingsModule.h) and the search entries that lead into it. The sub-tab is there only
// while `offered` says so; its entries are found only then, and only in a build with sync.
//
// Main thread.

#include "settingswindow/SettingsPageContribution.h"

#include <functional>
#include <vector>

namespace tulvo {

// `subPage` makes the sub-tab's content when it is first shown.
std::vector<SettingsPageContribution> syncSettingsPages(std::function<bool()> offered,
                                                        SettingsPageContribution::SubPageBuilder subPage);

} // namespace tulvo
