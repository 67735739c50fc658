#pragma once

// The entries of a pin's context menu, their titles, shortcut texts and check marks, and the keys
// the window binds to them. The window builds the real menu from these and inserts the separators
// itself; nothing here draws.
//
// Pure; any thread (titles come from the localizer, which may be asked from any thread).

#include "core/NameTable.h"

#include <QString>
#include <Qt>

#include <optional>
#include <vector>

namespace tulvo {

class Localizer;

namespace PinnedImageContextMenu {

enum class Action {
    editAnnotation,
    saveToFile,
    toggleTextEditing,
    toggleImageTextSelection,
    copyAllImageText,
    translate,
    toggleVideoPlayback,
    copy,
    close,
    hideAll,
    toggleShadow,
    zoomIn,
    zoomOut,
    resetZoom,
    rotate90DegreesClockwise,
    flipHorizontally,
    flipVertically,
};

struct Item {
    Action action;
    // The localized title.
    QString title;
    // The shortcut shown with the entry, in the desktop's key names; none for no shortcut.
    std::optional<QString> shortcut;
    bool isChecked = false;

    bool operator==(const Item&) const = default;
};

// What the pin allows and its current modes; `isVideoPlaying` is none for every pin but a video.
struct Options {
    bool allowsImageTransforms = false;
    bool allowsTextEditing = false;
    bool allowsImageTextSelection = false;
    bool allowsAnnotationEditing = false;
    bool allowsSaveToFile = false;
    bool allowsTranslation = false;
    bool isEditingText = false;
    bool isSelectingImageText = false;
    bool showsShadow = false;
    std::optional<bool> isVideoPlaying = std::nullopt;
};

// The entries in their fixed order, each only where it applies; "close" always last.
std::vector<Item> items(const Options& options, const Localizer& localizer);

} // namespace PinnedImageContextMenu

namespace PinnedImageContextMenuPresentation {

QString title(const PinnedImageContextMenu::Item& item);
// The key bound to the action: a lower-case letter or symbol, "T" for translate, the Escape
// character for close, empty for entries without one.
QString keyEquivalent(PinnedImageContextMenu::Action action);
// Ctrl for saving, Shift for translate, Meta (Super) for hiding all pins, none for the rest.
Qt::KeyboardModifiers keyEquivalentModifiers(PinnedImageContextMenu::Action action);
// "Esc" for close, shown in place of the Escape character; none for every other entry.
std::optional<QString> keyEquivalentDisplayOverride(const PinnedImageContextMenu::Item& item);
// What the menu shows beside the entry: its shortcut text, else its key with the key's modifiers in
// the desktop's names ("Ctrl+S", "Super+H"); none for an entry without a key.
std::optional<QString> shownShortcut(const PinnedImageContextMenu::Item& item);

} // namespace PinnedImageContextMenuPresentation

} // namespace tulvo
