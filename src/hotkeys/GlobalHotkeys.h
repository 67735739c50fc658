#pragma once

// Every global shortcut of the program, registered from the settings record: up to twelve key
// combinations (ids 1 to 13) grabbed through the desktop, and the two modifier double-taps.
//
// Each combination is the key of one global command of the registry (commandID()): it is grabbed
// only while its command is registered, so the shortcut of a feature that is not running takes no
// keys from other applications, and a press triggers the command.
//
// registerFromSettings() releases every combination first and then registers, in a fixed order,
// each one whose setting holds a valid binding and whose condition holds: its command is registered,
// and the capture shortcuts (3 to 11) only while the program keeps screen capture to itself, the
// paste queue's only in builds that have one. Each attempt writes its log line ("[Tulvo] hotkey
// Ctrl+Shift+V registered: true"); a combination another application holds is refused, logged as
// such and shown by status(). Two shortcuts on the same keys cannot both work (the desktop hands a
// press to one grab): the first in the order keeps them and the other is not grabbed, logged and
// shown as taken, naming the holder (holder()). Last it rebuilds the double-tap monitors. It runs at
// launch and after every change of the shortcut settings, without comparing with the previous
// settings. When a command comes or goes later, only the rows and double taps of the commands that
// came or went are registered again, and the shortcuts that were taken try again.
//
// Main thread only.

#include "core/Subscription.h"
#include "hotkeys/DoubleTapMonitor.h"
#include "hotkeys/HotkeySettings.h"
#include "platform/GlobalHotKeyGrabbing.h"
#include "product/BuildTarget.h"
#include "system/CaptureSharingSettings.h"

#include <QObject>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class CommandRegistry;

enum class HotkeyAction : std::uint32_t {
    openPanel = 1,
    pinFirstItem = 2,
    screenshot = 3,
    captureText = 4,
    recording = 5,
    audioRecording = 6,
    audioRecordingPause = 7,
    recordingPause = 8,
    presentation = 9,
    presentationAnnotate = 10,
    translateRegion = 11,
    pasteQueue = 12,
    delayedScreenshot = 13,
};

// Where a shortcut stands after the last registration.
enum class HotkeyStatus {
    // Switched off, invalid or not offered in this build or situation.
    off,
    registered,
    // Another application holds the combination.
    refused,
    // The desktop could not take it (no display, a key the keyboard lacks).
    unavailable,
    // Another shortcut of the program holds the same keys.
    taken,
};

class GlobalHotkeys : public QObject {
    Q_OBJECT
public:
    // `grabbing` and `commands` must outlive this; `keyboard` (for the double taps) may be null or must
    // outlive it.
    GlobalHotkeys(GlobalHotKeyGrabbing& grabbing, GlobalKeyboardMonitor* keyboard, CommandRegistry& commands,
                  BuildTarget target = BuildTarget::current(), QObject* parent = nullptr);
    ~GlobalHotkeys() override;

    void registerFromSettings(const HotkeySettings& settings);
    // Whether capture is left to the sibling product, which keeps the capture shortcuts from being
    // grabbed (none of it until set). A change registers again from the last settings.
    void setCaptureSharing(const CaptureSharingSettings& sharing);

    HotkeyStatus status(HotkeyAction action) const;
    // The shortcut that holds the keys of a taken one; none for a shortcut that is not taken.
    std::optional<HotkeyAction> holder(HotkeyAction action) const;
    // The id of the global command the shortcut of `action` triggers (the double tap of the open
    // shortcut triggers the open command, the pin double tap the pin command).
    static QStringView commandID(HotkeyAction action);
    // Every command id a shortcut can trigger, in the order of the rows.
    static std::vector<QStringView> commandIDs();
    // For presentation mode, after the last registration: the label of the presentation shortcut when
    // it is registered, and the draw modifier (none in the App Store channel or when off).
    const std::optional<QString>& presentationExitHotkeyName() const { return m_presentationExitName; }
    std::optional<DoubleTapModifier> presentationDrawModifier() const { return m_presentationDraw; }
    // Whether the double tap of the setting is watched.
    bool isDoubleTapActive() const { return m_doubleTap != nullptr; }
    bool isPinDoubleTapActive() const { return m_pinDoubleTap != nullptr; }

Q_SIGNALS:
    // After every registerFromSettings().
    void statusChanged();

private:
    void pressed(std::uint32_t id);
    void releaseRow(HotkeyAction action);
    // Grabs the row's combination; the row holds nothing before.
    void registerRow(HotkeyAction action, const HotkeySettings& settings);
    void rebuildDoubleTaps(const HotkeySettings& settings);
    // A command came or went: its rows and double tap follow.
    void commandsChanged();
    bool offered(HotkeyAction action) const;
    static std::size_t index(HotkeyAction action) { return std::size_t(action) - 1; }

    GlobalHotKeyGrabbing& m_grabbing;
    GlobalKeyboardMonitor* m_keyboard;
    CommandRegistry& m_commands;
    BuildTarget m_target;
    CaptureSharingSettings m_captureSharing;
    // The settings of the last registration, and which rows' commands were registered then.
    std::optional<HotkeySettings> m_settings;
    std::array<bool, 13> m_offered{};
    std::optional<QString> m_presentationExitName;
    std::optional<DoubleTapModifier> m_presentationDraw;
    std::array<HotkeyStatus, 13> m_statuses{};
    std::array<std::optional<HotkeyAction>, 13> m_holders{};
    std::unique_ptr<DoubleTapMonitor> m_doubleTap;
    std::unique_ptr<DoubleTapMonitor> m_pinDoubleTap;
    Subscription m_observation;
};

} // namespace tulvo
