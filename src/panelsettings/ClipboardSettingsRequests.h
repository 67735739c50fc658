#pragma once

// What the clipboard section of the settings window asks of the application beyond the settings
// themselves: the sub-tabs that other parts of the program build, the picker of installed
// applications and the application in front (for the excluded applications), the applications'
// icons, and the sheets the history sub-page opens. The application answers the parts it has; a
// part it does not offer shows no control (a sub-tab no segment, a sheet no button), and nothing
// asks for it.
//
// Every request is made on the main thread.

#include "settings/BlockedAppEntry.h"
#include "settings/SettingsPlaces.h"

#include <functional>
#include <optional>

class QWidget;

namespace tulvo {

class SettingsNavigator;
class SourceAppIcon;

// The parts of the clipboard section that come from elsewhere in the program.
enum class ClipboardSettingsPart {
    categoriesTab,
    favoritesTab,
    syncTab,
    applicationPicker,
    frontmostApp,
    historyCleanup,
    historyExport,
    historyImport,
};

class ClipboardSettingsRequests {
public:
    virtual ~ClipboardSettingsRequests() = default;

    // Whether the application answers the part; the section asks only for parts it offers.
    virtual bool offers(ClipboardSettingsPart part) const = 0;

    // The content of an offered categories, favorites or sync sub-tab, made as a child of `parent`;
    // asked once, when the sub-tab is first shown.
    virtual QWidget* makeSubPage(ClipboardSubTab tab, QWidget* parent) = 0;
    // The content of the offered sync sub-tab: a page of its own that scrolls to the navigator's
    // anchors. By default the sub-tab's plain content.
    virtual QWidget* makeSyncPage(SettingsNavigator& navigator, QWidget* parent)
    {
        (void)navigator;
        return makeSubPage(ClipboardSubTab::sync, parent);
    }

    // Lets the user pick an installed application and reports it once (none when cancelled).
    virtual void pickApplication(QWidget* parent,
                                 std::function<void(std::optional<BlockedAppEntry>)> done) = 0;
    // The application in front other than this program, if any.
    virtual std::optional<BlockedAppEntry> frontmostApp() = 0;
    // The applications' icons; they outlive the settings window. Null draws letter tiles.
    virtual SourceAppIcon* appIcons() const = 0;

    // The history sheets, opened over `parent`'s window.
    virtual void openCleanup(QWidget* parent) = 0;
    virtual void openExport(QWidget* parent) = 0;
    virtual void openImport(QWidget* parent) = 0;

protected:
    ClipboardSettingsRequests() = default;
    ClipboardSettingsRequests(const ClipboardSettingsRequests&) = default;
    ClipboardSettingsRequests& operator=(const ClipboardSettingsRequests&) = default;
};

} // namespace tulvo
