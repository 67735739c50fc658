#pragma once

// The capture side's pages for the settings window: screenshots, recording, audio and pins, each with
// the search rows that lead into it. The rows that lead into the translation page are handed on too,
// without a page of their own: the window lists them once a translation page is there.
//
// Main thread.

#include "settingswindow/SettingsPageContribution.h"

#include <vector>

namespace tulvo {

class CaptureSettingsRequests;

class CaptureSettingsPages final : public SettingsPageSource {
public:
    // `requests` must outlive the settings window.
    explicit CaptureSettingsPages(CaptureSettingsRequests& requests);

    std::vector<SettingsPageContribution> settingsPages() override;

private:
    CaptureSettingsRequests& m_requests;
};

} // namespace tulvo
