#pragma once

// What the history sub-page of the clipboard settings asks of the application beyond the settings
// themselves: the picker of installed applications and the application in front (for the excluded
// applications), the applications' icons, and the sheets the page opens. The application answers the
// parts it has; a part it does not offer shows no control (a sheet no button), and nothing asks for it.
//
// Every request is made on the main thread.

#include "settings/BlockedAppEntry.h"

#include <functional>
#include <optional>

class QWidget;

namespace tulvo {

class SourceAppIcon;

// The parts of the history sub-page that come from elsewhere in the program.
enum class HistorySettingsPart {
    applicationPicker,
    frontmostApp,
    historyCleanup,
    historyExport,
    historyImport,
};

class HistorySettingsRequests {
public:
    virtual ~HistorySettingsRequests() = default;

    // Whether the application answers the part; the page asks only for parts it offers.
    virtual bool offers(HistorySettingsPart part) const = 0;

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
    HistorySettingsRequests() = default;
    HistorySettingsRequests(const HistorySettingsRequests&) = default;
    HistorySettingsRequests& operator=(const HistorySettingsRequests&) = default;
};

} // namespace tulvo
