#pragma once

// The settings page of audio-only recording, in two groups: its two global shortcuts (shown here,
// changed on the Shortcuts page) and its options: the save folder shared with the other capture
// pages, the capture card, the microphone, the quality, whether the system's sound is recorded too,
// and a maximum length. Every control shows the settings record and follows it while the page
// lives; a stored value that is none of a picker's choices shows no entry selected and stays stored.
//
// Every control is reached with Tab and shows a focus ring. Main thread.

#include "core/Subscription.h"
#include "settingswindow/SettingsPageScroll.h"

#include <array>
#include <cstdint>
#include <vector>

class QComboBox;

namespace tulvo {

class CaptureDevicePicker;
class CaptureSettingsRequests;
class SettingsGroupView;
class SettingsRootView;
class SettingsRow;
class SettingsSwitch;

class SettingsAudioPage final : public SettingsPageScroll {
    Q_OBJECT
public:
    // The maximum lengths offered, in minutes, in order; 0 = no limit.
    static constexpr std::array<std::int64_t, 5> kMaxLengthChoices{0, 15, 30, 60, 120};

    SettingsAudioPage(SettingsRootView& root, CaptureSettingsRequests& requests);
    ~SettingsAudioPage() override;

    // The controls, for tests and the application's wiring checks.
    SettingsRow* recordShortcutRow() const { return m_shortcutRows[0]; }
    SettingsRow* pauseShortcutRow() const { return m_shortcutRows[1]; }
    SettingsGroupView* optionsGroup() const { return m_options; }
    SettingsRow* saveFolderRow() const { return m_saveFolderRow; }
    SettingsRow* captureCardRow() const { return m_captureCardRow; }
    CaptureDevicePicker* inputDevicePicker() const { return m_inputDevice; }
    QComboBox* qualityPicker() const { return m_quality; }
    SettingsSwitch* systemAudioSwitch() const { return m_systemAudio; }
    QComboBox* maxLengthPicker() const { return m_maxLength; }

private:
    SettingsRow* makeShortcutRow(int index) const;
    void buildShortcutsGroup();
    void buildOptionsGroup(CaptureSettingsRequests& requests);
    void refreshShortcutRows();
    void refreshPickers();

    SettingsRootView& m_root;
    std::array<SettingsRow*, 2> m_shortcutRows{};
    SettingsGroupView* m_options = nullptr;
    SettingsRow* m_saveFolderRow = nullptr;
    SettingsRow* m_captureCardRow = nullptr;
    CaptureDevicePicker* m_inputDevice = nullptr;
    QComboBox* m_quality = nullptr;
    SettingsSwitch* m_systemAudio = nullptr;
    QComboBox* m_maxLength = nullptr;
    std::vector<Subscription> m_subscriptions;
};

} // namespace tulvo
