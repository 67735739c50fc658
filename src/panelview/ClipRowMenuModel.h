#pragma once

// What the context menu of a clip row (or card) holds, as data: its layout (which of the panel's
// commands, in which order, where the separators and the category submenu go) with each item's title,
// shortcut, symbol, enabled and checked state taken from its command in the registry. A command the
// registry does not hold (its feature is not built) is left out. The facts the layout depends on are
// gathered from the panel's view model once, when the menu opens; building the items from them is
// pure, so the menu can be checked without showing it.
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

struct Command;
class CommandRegistry;

// One line of the menu.
struct ClipMenuEntry {
    enum class Kind { item, separator, submenu };

    Kind kind = Kind::item;
    // The command an item runs (registry id); empty for a submenu.
    QString commandID;
    // The title: `title` as it stands when set (a command's title of the moment, a category's name),
    // else the text of `titleKey`.
    QString titleKey;
    QString title;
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
};

// What the layout of one clip's menu depends on, read from the view model when the menu opens.
struct ClipMenuFacts {
    ClipItem clip;
    // The clip is one of at least two selected.
    bool inMultiSelection = false;
    // The application's pins have a view for the clip's content: only then is Pin offered.
    bool hasPinnedView = false;
    std::optional<GlobalHotkeyBinding> pinHotkey;
    std::vector<FilterCategory> manualCategories;
    // Sync badges are on and the clip's original is on its way up.
    bool originalUploading = false;
    // An engine can translate now and the clip is of a kind that is translated: only then is
    // Translate offered.
    bool translatable = false;
    // The clip is a picture with text read in it: only then is copying that text offered.
    bool hasRecognizedText = false;

    bool operator==(const ClipMenuFacts&) const = default;
};

namespace ClipRowMenuModel {

// The facts of the clip's menu as the view model stands now.
ClipMenuFacts facts(const ClipboardPanelViewModel& model, const ClipItem& clip);

// The menu's items, top to bottom, from the commands `registry` holds now (their titles and states
// as they read for the clip: the caller makes it their subject).
std::vector<ClipMenuEntry> entries(const ClipMenuFacts& facts, const CommandRegistry& registry);

// One item showing `command` as it stands now.
ClipMenuEntry commandEntry(const Command& command);
// Drops the separators at either end and the second of two in a row (left by commands that are not
// registered).
void tidySeparators(std::vector<ClipMenuEntry>& entries);

// The pin item's shortcut: the pin-first-clip hotkey when it holds Ctrl, Alt or Super (Shift alone
// is not a menu shortcut), else none.
QKeySequence pinShortcut(const std::optional<GlobalHotkeyBinding>& binding);

// Whether the panel pins clips of this kind at all (never colours or unknown content); Pin is
// offered only where the application's pins also have a view for the clip.
bool canPin(ClipKind kind);

} // namespace ClipRowMenuModel

} // namespace tulvo
