#pragma once

// The settings window's pages of the clipboard panel: the clipboard section (with its search entries)
// when the application answers its requests, and the panel's keys under the global shortcuts.
//
// Main thread.

#include "settingswindow/SettingsPageContribution.h"

#include <vector>

namespace tulvo {

class ClipboardSettingsRequests;

// `requests` must outlive the window; without them the clipboard section has no page.
std::vector<SettingsPageContribution> panelSettingsPages(ClipboardSettingsRequests* requests);

} // namespace tulvo
