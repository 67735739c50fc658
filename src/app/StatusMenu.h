#pragma once

// The entries of the tray menu, computed from the state it shows. The tray rebuilds its menu from
// these each time it opens and after each change it shows (settings, pause, recording, presentation,
// paste queue, stickers); a pure function, so each state's menu can be checked without a tray.

#include "core/Features.h"
#include "product/BuildTarget.h"
#include "settings/AppSettings.h"
#include "settings/SettingsChoices.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

class Localizer;

enum class StatusMenuAction {
    togglePanel,
    togglePasteQueue,
    captureScreenshot,
    captureFullScreen,
    scrollCapture,
    captureText,
    translateRegion,
    toggleRecording,
    toggleAudioRecording,
    togglePresentation,
    toggleAllStickers,
    checkForUpdates,
    openSettings,
    pauseIndefinitely,
    pauseForDuration, // the entry's minutes
    pauseCustom,
    resume,
    quit,
};

// What the menu shows besides the settings. Services that do not exist here (recording, stickers,
// presentation) are simply idle.
struct StatusMenuState {
    enum class Recording { idle, countingDown, starting, recording, paused };
    enum class AudioRecording { idle, recording, paused };
    enum class Stickers { none, someVisible, allHidden };
    struct PasteQueue {
        bool isRunning = false;
        std::int64_t remaining = 0;
    };
    struct Updates {
        std::optional<QString> availableVersion;
        bool readyToInstall = false;
    };

    AppSettings settings;
    BuildTarget target;
    // The features this build has: the rows of the others are not shown.
    FeatureSet features;
    // Wall-clock seconds since 1970: the remaining time of a timed pause counts from here.
    double now = 0;
    std::optional<PasteQueue> pasteQueue; // none: no paste queue controller
    Recording recording = Recording::idle;
    AudioRecording audioRecording = AudioRecording::idle;
    bool presentationActive = false;
    bool translationAvailable = false;
    Stickers stickers = Stickers::none;
    std::optional<Updates> updates; // none: this build has no updater
};

struct StatusMenuEntry {
    bool isSeparator = false;
    QString title;
    // None for a separator and for the pause entry, which opens `submenu`.
    std::optional<StatusMenuAction> action;
    // For pauseForDuration.
    std::int64_t minutes = 0;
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

std::vector<StatusMenuEntry> entries(const StatusMenuState& state, const Localizer& texts);

// The pause state in a few words, for the tray's tooltip: none when capture runs, "Paused", or
// "Paused, 15 min left".
std::optional<QString> pauseSummary(const AppSettings& settings, double now, const Localizer& texts);

} // namespace StatusMenu

} // namespace tulvo
