#pragma once

// What the clipboard section of the settings window asks of the application beyond the settings
// themselves: the sub-tabs that other parts of the program build. The application answers the parts
// it has; a sub-tab it does not offer has no segment, and nothing asks for it. (The history and
// favorites sub-tabs come from their own areas, as contributions to the window:
// SettingsPageContribution::clipboardSubTab.)
//
// Every request is made on the main thread.

#include "settings/SettingsPlaces.h"

class QWidget;

namespace tulvo {

class SettingsNavigator;

// The parts of the clipboard section that come from elsewhere in the program.
enum class ClipboardSettingsPart {
    categoriesTab,
    syncTab,
};

class ClipboardSettingsRequests {
public:
    virtual ~ClipboardSettingsRequests() = default;

    // Whether the application answers the part; the section asks only for parts it offers.
    virtual bool offers(ClipboardSettingsPart part) const = 0;

    // The content of an offered categories or sync sub-tab, made as a child of `parent`;
    // asked once, when the sub-tab is first shown.
    virtual QWidget* makeSubPage(ClipboardSubTab tab, QWidget* parent) = 0;
    // The content of the offered sync sub-tab: a page of its own that scrolls to the navigator's
    // anchors. By default the sub-tab's plain content.
    virtual QWidget* makeSyncPage(SettingsNavigator& navigator, QWidget* parent)
    {
        (void)navigator;
        return makeSubPage(ClipboardSubTab::sync, parent);
    }

protected:
    ClipboardSettingsRequests() = default;
    ClipboardSettingsRequests(const ClipboardSettingsRequests&) = default;
    ClipboardSettingsRequests& operator=(const ClipboardSettingsRequests&) = default;
};

} // namespace tulvo
