#pragma once

// Every global shortcut of the program, registered from the settings record: up to twelve key
// combinations (ids 1 to 12) grabbed through the desktop, and the two modifier double-taps.
//
// registerFromSettings() releases every combination first and then registers, in a fixed order,
// each one whose setting holds a valid binding and whose condition holds: the capture shortcuts
// (3 to 11) only while the program keeps screen capture to itself, the paste queue's only in builds
// that have one. Each attempt writes its log line ("[Tulvo] hotkey Ctrl+Shift+V registered: true");
// a combination another application holds is refused, logged as such and shown by status(). Last
// it rebuilds the double-tap monitors. It runs at launch and after every change of the shortcut settings,
// without comparing with the previous settings.
//
// A press reaches the action of its id. Actions left empty do nothing. Main thread only.

#include "hotkeys/DoubleTapMonitor.h"
#include "platform/GlobalHotKeyGrabbing.h"
#include "product/BuildTarget.h"
#include "settings/AppSettings.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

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
};

struct HotkeyActions {
    // Open the panel, or hide it when it is visible (also the double tap of `doubleTapModifier`).
    std::function<void()> togglePanel;
    // Pin the panel's selection when the panel is visible, else the clipboard's content (also the
    // double tap of `pinFirstItemDoubleTapModifier`). Like every action below, one left empty is a
    // feature this program lacks: its shortcut and double tap are not grabbed.
    std::function<void()> pinFirstItem;
    std::function<void()> captureRegion;
    std::function<void()> captureText;
    std::function<void()> toggleRecording;
    std::function<void()> toggleAudioRecording;
    std::function<void()> toggleAudioRecordingPause;
    std::function<void()> toggleRecordingPause;
    std::function<void()> togglePresentation;
    std::function<void()> togglePresentationAnnotate;
    std::function<void()> translateRegion;
    std::function<void()> togglePasteQueueCollecting;
    // After the combinations: the label of the presentation shortcut when it is registered, and the
    // draw modifier of presentation mode (none in the App Store channel or when off).
    std::function<void(std::optional<QString> exitHotkeyName, std::optional<DoubleTapModifier> drawModifier)>
        presentationSettingsChanged;
};

class GlobalHotkeys : public QObject {
    Q_OBJECT
public:
    // `grabbing` must outlive this; `keyboard` (for the double taps) may be null or must outlive it.
    GlobalHotkeys(GlobalHotKeyGrabbing& grabbing, GlobalKeyboardMonitor* keyboard, HotkeyActions actions,
                  BuildTarget target = BuildTarget::current(), QObject* parent = nullptr);
    ~GlobalHotkeys() override;

    void registerFromSettings(const AppSettings& settings);

    HotkeyStatus status(HotkeyAction action) const;
    // Whether the double tap of the setting is watched.
    bool isDoubleTapActive() const { return m_doubleTap != nullptr; }
    bool isPinDoubleTapActive() const { return m_pinDoubleTap != nullptr; }

Q_SIGNALS:
    // After every registerFromSettings().
    void statusChanged();

private:
    void pressed(std::uint32_t id);
    void registerRow(HotkeyAction action, const std::optional<GlobalHotkeyBinding>& binding, bool condition);
    static std::size_t index(HotkeyAction action) { return std::size_t(action) - 1; }

    GlobalHotKeyGrabbing& m_grabbing;
    GlobalKeyboardMonitor* m_keyboard;
    HotkeyActions m_actions;
    BuildTarget m_target;
    std::array<HotkeyStatus, 12> m_statuses{};
    std::unique_ptr<DoubleTapMonitor> m_doubleTap;
    std::unique_ptr<DoubleTapMonitor> m_pinDoubleTap;
};

} // namespace tulvo
