#pragma once

// What the clipboard section of the settings window asks of the application beyond the settings
// themselves: the sub-tabs that other parts of the program build. The application answers the parts
// it has; a sub-tab it does not offer has no segment, and nothing asks for it. (The history,
// favorites and sync sub-tabs come from their own areas, as contributions to the window:
// SettingsPageContribution::clipboardSubTab.)
//
// Every request is made on the main thread.

#include "settings/SettingsPlaces.h"

class QWidget;

namespace tulvo {

// The parts of the clipboard section that come from elsewhere in the program.
enum class ClipboardSettingsPart {
    categoriesTab,
};

class ClipboardSettingsRequests {
public:
    virtual ~ClipboardSettingsRequests() = default;

    // Whether the application answers the part; the section asks only for parts it offers.
    virtual bool offers(ClipboardSettingsPart part) const = 0;

    // The content of an offered categories sub-tab, made as a child of `parent`; asked once, when
    // the sub-tab is first shown.
    virtual QWidget* makeSubPage(ClipboardSubTab tab, QWidget* parent) = 0;

protected:
    ClipboardSettingsRequests() = default;
    ClipboardSettingsRequests(const ClipboardSettingsRequests&) = default;
    ClipboardSettingsRequests& operator=(const ClipboardSettingsRequests&) = default;
};

} // namespace tulvo
