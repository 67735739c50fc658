#pragma once

// What the settings window remembers of how the user left it: its frame and the width of the snippet
// folder column. Kept under "<product>SettingsWindow" ("tulvoSettingsWindow", as "x y width height")
// and "settings.snippets.folderColumnWidth" (a decimal); each is written only when it changes, so a
// value an older version stored in another form stays as it was.

#include "settings/SettingsRecord.h"

#include <QString>

#include <optional>
#include <span>

namespace tulvo {

struct SettingsWindowSettings {
    // The settings window's last frame as "x y width height"; none: never placed.
    std::optional<QString> frame;
    // Width of the snippet folder column as last dragged; none: its default width.
    std::optional<double> snippetFolderColumnWidth;

    bool operator==(const SettingsWindowSettings&) const = default;
    static std::span<const StoredField<SettingsWindowSettings>> storedFields();
};

} // namespace tulvo
