#pragma once

// What the context menu of a clip row (or card) holds, as data: which items, in which order, with
// which titles, shortcuts, symbols and enabled state, and which operation each runs. The facts the
// menu depends on are gathered from the panel's view model once, when the menu opens; building the
// items from them is pure, so the menu can be checked without showing it.
//
// Shortcuts are the ones the panel's keys answer to, shown beside the items: Ctrl stands where the
// keyboard of the other platform has Command.

#include "core/ClipItem.h"
#include "core/FilterCategory.h"
#include "settings/SettingsChoices.h"

#include <QKeySequence>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

class ClipboardPanelViewModel;

// The operation a menu item runs.
enum class ClipMenuAction {
    none, // the item only opens its submenu
    paste,
    pasteText,
    startPasteQueue,
    copyClip,
    renameClip,
    editAbbreviation,
    moveToCategory,
    removeFromCategory,
    newCategoryWithSelection,
    pin,
    toggleSnippet,
    quickLook,
    save,
    uploadOriginal,
    deleteClip,
};

// One line of the menu.
struct ClipMenuEntry {
    enum class Kind { item, separator, submenu };

    Kind kind = Kind::item;
    ClipMenuAction action = ClipMenuAction::none;
    // The title: a text key with its arguments, or, for a category, the category's name as it is.
    QString titleKey;
    std::optional<int> countArgument;
    std::optional<QString> textArgument;
    QString literalTitle;
    QKeySequence shortcut;
    // A symbol name of the panel's symbol set; empty: no image.
    QString symbol;
    bool enabled = true;
    bool checked = false;
    // The category a move item files the clips under.
    std::optional<QString> categoryID;
    // The category's colour ("#RRGGBB" when valid), drawn as a small dot.
    std::optional<QString> tint;
    std::vector<ClipMenuEntry> children;

    bool operator==(const ClipMenuEntry&) const = default;

    static ClipMenuEntry separator()
    {
        ClipMenuEntry entry;
        entry.kind = Kind::separator;
        return entry;
    }
    static ClipMenuEntry item(ClipMenuAction action, const QString& titleKey, QKeySequence shortcut,
                              const QString& symbol)
    {
        ClipMenuEntry entry;
        entry.action = action;
        entry.titleKey = titleKey;
        entry.shortcut = std::move(shortcut);
        entry.symbol = symbol;
        return entry;
    }
};

// What the menu of one clip depends on, read from the view model when the menu opens.
struct ClipMenuFacts {
    ClipItem clip;
    // The size of the multi-selection (N), and whether the clip is one of at least two selected.
    int multiSelectionCount = 0;
    bool inMultiSelection = false;
    // Among the loaded clips of the multi-selection, one at least is not a snippet.
    bool multiSelectionHasNonSnippet = false;
    bool pasteQueueEnabled = false;
    bool textExpansionEnabled = false;
    // The build pins content on the desktop.
    bool pinningAvailable = false;
    std::optional<GlobalHotkeyBinding> pinHotkey;
    QString textExpansionPrefix;
    std::vector<FilterCategory> manualCategories;
    // Sync badges are on and the clip's original is on its way up.
    bool originalUploading = false;
    // An upload of this clip's original started from the panel is running.
    bool uploadInFlight = false;
    // The build has the preview window of a clip (View).
    bool quickLookAvailable = false;

    bool operator==(const ClipMenuFacts&) const = default;
};

namespace ClipRowMenuModel {

// The facts of the clip's menu as the view model stands now.
ClipMenuFacts facts(const ClipboardPanelViewModel& model, const ClipItem& clip);

// The menu's items, top to bottom.
std::vector<ClipMenuEntry> entries(const ClipMenuFacts& facts);

// The pin item's shortcut: the pin-first-clip hotkey when it holds Ctrl, Alt or Super (Shift alone
// is not a menu shortcut), else none.
QKeySequence pinShortcut(const std::optional<GlobalHotkeyBinding>& binding);

// Whether the clip's kind can be pinned to the desktop.
bool canPin(ClipKind kind);

} // namespace ClipRowMenuModel

} // namespace tulvo
