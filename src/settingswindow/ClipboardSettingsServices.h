#pragma once

// What the clipboard section of the settings window needs of the application beyond the settings
// themselves: the sub-tabs that other parts of the program build, the picker of installed
// applications and the application in front (for the excluded applications), the applications'
// icons, and the sheets the history sub-page opens. Whatever is left empty is not offered: a sub-tab
// without a builder has no segment, a sheet without an opener no button.

#include "settings/BlockedAppEntry.h"

#include <functional>
#include <optional>

class QWidget;

namespace tulvo {

class SourceAppIcon;

struct ClipboardSubPageBuilders {
    // Makes the sub-tab's content as a child of `parent`; called once, when the sub-tab is first shown.
    using Builder = std::function<QWidget*(QWidget* parent)>;
    Builder categories{};
    Builder favorites{};
    Builder sync{};
};

struct ClipboardSettingsServices {
    ClipboardSubPageBuilders subPages{};
    // Lets the user pick an installed application and reports it once (none when cancelled).
    std::function<void(QWidget* parent, std::function<void(std::optional<BlockedAppEntry>)> done)>
        pickApplication{};
    // The application in front other than this program, if any.
    std::function<std::optional<BlockedAppEntry>()> frontmostApp{};
    // Outlives the settings window; null draws letter tiles.
    SourceAppIcon* appIcons = nullptr;
    // The history sheets, opened over `parent`'s window.
    std::function<void(QWidget* parent)> openCleanup{};
    std::function<void(QWidget* parent)> openExport{};
    std::function<void(QWidget* parent)> openImport{};
};

} // namespace tulvo
