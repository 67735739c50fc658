#pragma once

// The tray menu's layout: which commands it offers, in which order, where the separators go and
// which key combination shows beside each row. The rows themselves are the tray commands of the
// registry: their titles, their checked and enabled states and what they do come from the commands,
// and a row whose command is not registered (a feature that is not running) is left out. The tray
// rebuilds its menu from these each time it opens and after each change it shows; a pure function of
// the registry and the settings, so each state's menu can be checked without a tray.

#include "core/TrayCommands.h"
#include "history/ClipboardCaptureSettings.h"
#include "hotkeys/HotkeySettings.h"
#include "product/BuildTarget.h"
#include "settings/SettingsChoices.h"
#include "system/CaptureSharingSettings.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace tulvo {

class CommandRegistry;
class Localizer;

// What the layout depends on besides the commands.
struct StatusMenuState {
    BuildTarget target;
    // The shortcuts shown beside the rows.
    HotkeySettings shortcuts;
    // Whether capture is left to the sibling product.
    CaptureSharingSettings captureSharing;
};

struct StatusMenuEntry {
    bool isSeparator = false;
    QString title;
    // The command the row triggers; empty for a separator and for the pause entry, which opens
    // `submenu`.
    QString command;
    // The key combination shown beside the title; none: none.
    std::optional<GlobalHotkeyBinding> shortcut;
    bool checked = false;
    bool enabled = true;
    std::vector<StatusMenuEntry> submenu;

    bool operator==(const StatusMenuEntry&) const = default;

    static StatusMenuEntry separator()
    {
        StatusMenuEntry entry;
        entry.isSeparator = true;
        return entry;
    }
};

namespace StatusMenu {

// The fixed shortcuts shown by the menu (key codes of the shared key vocabulary).
inline constexpr GlobalHotkeyBinding kHideStickersShortcut{4, GlobalHotkeyBinding::kControl}; // H
inline constexpr GlobalHotkeyBinding kSettingsShortcut{43, GlobalHotkeyBinding::kCommand};    // ,
inline constexpr GlobalHotkeyBinding kQuitShortcut{12, GlobalHotkeyBinding::kCommand};        // Q

std::vector<StatusMenuEntry> entries(const StatusMenuState& state, const CommandRegistry& commands,
                                     const Localizer& texts);

// Every command id the layout can show, submenus included.
std::vector<QStringView> commandIDs();

// The pause state in a few words, for the tray's tooltip: none when capture runs, "Paused", or
// "Paused, 15 min left".
std::optional<QString> pauseSummary(const ClipboardCaptureSettings& settings, double now,
                                    const Localizer& texts);

} // namespace StatusMenu

} // namespace tulvo
