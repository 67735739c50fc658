#pragma once

// Every global shortcut, the double-tap modifiers and the modifier held to draw in presentation mode:
// what the global shortcuts register. Each shortcut is kept under three keys (its enabled flag, key
// code and modifiers; see stored_field::hotkey), each modifier under its own key by its raw name.

#include "product/BuildTarget.h"
#include "settings/SettingsChoices.h"
#include "settings/SettingsRecord.h"

#include <optional>
#include <span>

namespace tulvo {

struct HotkeySettings {
    // The default shortcuts (key code, modifiers).
    static constexpr GlobalHotkeyBinding kDefaultOpenPanelHotkey{9, GlobalHotkeyBinding::kCommand |
                                                                        GlobalHotkeyBinding::kShift}; // V
    static constexpr GlobalHotkeyBinding kDefaultPinFirstItemHotkey{35, GlobalHotkeyBinding::kCommand |
                                                                            GlobalHotkeyBinding::kShift}; // P
    static constexpr GlobalHotkeyBinding kDefaultScreenshotHotkey{19, GlobalHotkeyBinding::kCommand |
                                                                          GlobalHotkeyBinding::kShift}; // 2
    static constexpr GlobalHotkeyBinding kDefaultRecordingHotkey{19, GlobalHotkeyBinding::kShift |
                                                                         GlobalHotkeyBinding::kControl};
    static constexpr GlobalHotkeyBinding kDefaultTranslateRegionHotkey{19, GlobalHotkeyBinding::kShift |
                                                                               GlobalHotkeyBinding::kOption};

    // Global shortcuts; absent means off.
    std::optional<GlobalHotkeyBinding> openPanel = kDefaultOpenPanelHotkey;
    std::optional<GlobalHotkeyBinding> pinFirstItem = kDefaultPinFirstItemHotkey;
    std::optional<GlobalHotkeyBinding> screenshot = kDefaultScreenshotHotkey;
    std::optional<GlobalHotkeyBinding> captureText;
    std::optional<GlobalHotkeyBinding> scrollCapture;
    std::optional<GlobalHotkeyBinding> delayedScreenshot;
    std::optional<GlobalHotkeyBinding> recording = kDefaultRecordingHotkey;
    std::optional<GlobalHotkeyBinding> recordingPause;
    std::optional<GlobalHotkeyBinding> audioRecording;
    std::optional<GlobalHotkeyBinding> audioRecordingPause;
    std::optional<GlobalHotkeyBinding> presentation;
    std::optional<GlobalHotkeyBinding> presentationAnnotate;
    std::optional<GlobalHotkeyBinding> pasteQueue;
    std::optional<GlobalHotkeyBinding> translateRegion = kDefaultTranslateRegionHotkey;
    // Modifier held to draw on the screen in presentation mode; off means none.
    DoubleTapModifier presentationDrawModifier = DoubleTapModifier::control;
    // Modifier whose double tap opens the panel, and the one whose double tap pins the newest clip.
    DoubleTapModifier doubleTapModifier = DoubleTapModifier::off;
    DoubleTapModifier pinFirstItemDoubleTapModifier = DoubleTapModifier::off;

    // The double-tap modifiers in effect: always off in the App Store channel.
    DoubleTapModifier effectiveDoubleTapModifier(const BuildTarget& target = BuildTarget::current()) const;
    DoubleTapModifier
    effectivePinFirstItemDoubleTapModifier(const BuildTarget& target = BuildTarget::current()) const;

    bool operator==(const HotkeySettings&) const = default;
    static std::span<const StoredField<HotkeySettings>> storedFields();
};

} // namespace tulvo
