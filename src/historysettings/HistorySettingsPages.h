#pragma once

// The history sub-tab of the settings window's clipboard section (with its search entries): how long
// the history keeps clips, the applications it does not record, and the doors to the import, export
// and clean-up sheets.
//
// Main thread.

#include "settingswindow/SettingsPageContribution.h"

#include <vector>

namespace tulvo {

class HistorySettingsRequests;

// `requests` must outlive the window.
std::vector<SettingsPageContribution> historySettingsPages(HistorySettingsRequests& requests);

// Whether the history sub-tab offers a place: a group whose sheets the application does not offer is
// not offered. Places outside the sub-tab are not the sub-tab's to refuse.
bool historyPlaceOffered(const HistorySettingsRequests& requests, const SettingsTarget& target);

} // namespace tulvo
