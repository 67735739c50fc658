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
// A combination another application holds may be let go later (an instance of the program still
// quitting, a program closed meanwhile): given a main queue, a refused shortcut is tried again every
// kRefusedRetrySeconds until it is taken or its settings change, and stays shown as refused meanwhile.
//
// While the settings record a shortcut (suspend()), every grab is let go, so the keys reach the
// recorder instead of starting their action; resume() registers the last settings again.
//
// Main thread only.

#include "core/Lifetime.h"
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
class MainQueue;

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
    // As above; refused shortcuts are tried again through `retryQueue`.
    GlobalHotkeys(GlobalHotKeyGrabbing& grabbing, GlobalKeyboardMonitor* keyboard, CommandRegistry& commands,
                  std::shared_ptr<MainQueue> retryQueue, BuildTarget target = BuildTarget::current(),
                  QObject* parent = nullptr);
    ~GlobalHotkeys() override;

    // How long a refused shortcut waits before it is tried again.
    static constexpr double kRefusedRetrySeconds = 5.0;

    void registerFromSettings(const HotkeySettings& settings);
    // Whether capture is left to the sibling product, which keeps the capture shortcuts from being
    // grabbed (none of it until set). A change registers again from the last settings.
    void setCaptureSharing(const CaptureSharingSettings& sharing);
    // Lets go of every grab until resume(); registrations asked for meanwhile keep their settings for
    // then, and the statuses shown stay those of the last registration.
    void suspend();
    void resume();
    bool isSuspended() const { return m_suspended; }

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
    // Grabs the row's combination; the row holds nothing before. A retry logs only a success.
    void registerRow(HotkeyAction action, const HotkeySettings& settings, bool retry = false);
    // Tries the refused shortcuts again later, once, while any is refused.
    void scheduleRetry();
    void retryRefused();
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
    std::shared_ptr<MainQueue> m_retryQueue;
    bool m_retryPending = false;
    bool m_suspended = false;
    Lifetime m_lifetime;
};

} // namespace tulvo
