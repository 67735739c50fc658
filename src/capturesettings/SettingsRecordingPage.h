#pragma once

// The settings page of screen recording: the screen-capture permission banner, the recording shortcut
// (shown here, changed on the Shortcuts page), the recording group (save folder, capture card, format,
// frame rates, scale, pointer, countdown, audio sources, effects and their colour, the spotlight
// radius and, in the direct channel, the key held to draw) and the camera bubble's group (on/off,
// device, shape, size, mirroring, background, quality).
//
// The pickers and switches of settings-record fields show the record as it is and follow every later
// change of it (the shortcut, the custom camera size entry and the drawing key's description too).
// The format, effect, colour and radius controls and the save folder row show what was stored when the
// page was made and keep their own choice afterwards. A stored value that is none of a picker's
// choices shows no item selected and is not rewritten until the user picks. Nothing here records: the
// recording reads these values when it is next set up.
//
// Every control is reached with Tab and shows a focus ring. Main thread.

#include "capturesettings/CaptureSettingsRequests.h"
#include "recordingsession/RecordingEffectsController.h"
#include "settings/SettingsChoices.h"
#include "settingswindow/SettingsPageScroll.h"

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QComboBox;

namespace tulvo {

class CaptureDevicePicker;
class Localizer;
class PresentationEffectColorSwatches;
class RecordingCameraEnableSwitch;
class RecordingEffectDefaultToggle;
class RecordingFormatDefaultPicker;
class SettingsGroupView;
class SettingsPermissionBanner;
class SettingsRootView;
class SettingsRow;
class SettingsSegmentedTabs;
class SettingsSwitch;
struct RecordingSettings;

class SettingsRecordingPage final : public SettingsPageScroll {
    Q_OBJECT
public:
    // The choices of the pickers, in their order.
    static constexpr std::array<std::int64_t, 3> kFrameRateChoices{24, 30, 60};
    static constexpr std::array<std::int64_t, 6> kGIFFrameRateChoices{5, 10, 15, 20, 25, 30};
    // High resolution (2x), then standard.
    static constexpr std::array<std::int64_t, 2> kScaleChoices{2, 1};
    // Seconds; 0 is no countdown.
    static constexpr std::array<std::int64_t, 3> kCountdownChoices{0, 3, 5};
    static constexpr int kEffectsSpacing = 16;
    static constexpr int kColorRowSpacing = 10;

    // One entry of the camera size picker: the stored size (0 automatic) and its label.
    struct SizeChoice {
        std::int64_t value;
        QString label;

        bool operator==(const SizeChoice&) const = default;
    };

    SettingsRecordingPage(SettingsRootView& root, CaptureSettingsRequests& requests);
    ~SettingsRecordingPage() override;

    // The controls, for tests and the application's wiring checks.
    SettingsPermissionBanner* permissionBanner() const { return m_banner; }
    SettingsRow* shortcutRow() const { return m_shortcutRow; }
    SettingsGroupView* recordingGroup() const { return m_recordingGroup; }
    SettingsGroupView* cameraGroup() const { return m_cameraGroup; }
    SettingsRow* saveFolderRow() const { return m_saveFolderRow; }
    SettingsRow* captureCardRow() const { return m_captureCardRow; }
    RecordingFormatDefaultPicker* recordingFormatPicker() const { return m_format; }
    QComboBox* frameRatePicker() const { return m_frameRate; }
    QComboBox* gifFrameRatePicker() const { return m_gifFrameRate; }
    SettingsSegmentedTabs* scalePicker() const { return m_scale; }
    SettingsSwitch* cursorSwitch() const { return m_cursor; }
    QComboBox* countdownPicker() const { return m_countdown; }
    SettingsSwitch* systemAudioSwitch() const { return m_systemAudio; }
    SettingsSwitch* microphoneSwitch() const { return m_microphone; }
    // None for an effect the build does not offer.
    RecordingEffectDefaultToggle* effectToggle(RecordingEffectsController::Effect effect) const;
    PresentationEffectColorSwatches* colorSwatches() const { return m_swatches; }
    SettingsRow* spotlightRadiusRow() const { return m_radiusRow; }
    // None in the App Store channel.
    QComboBox* drawModifierPicker() const { return m_drawModifier; }
    SettingsRow* drawModifierRow() const { return m_drawModifierRow; }
    RecordingCameraEnableSwitch* cameraSwitch() const { return m_cameraSwitch; }
    CaptureDevicePicker* cameraDevicePicker() const { return m_cameraDevice; }
    SettingsSegmentedTabs* cameraShapePicker() const { return m_cameraShape; }
    QComboBox* cameraSizePicker() const { return m_cameraSize; }
    SettingsSwitch* cameraMirrorSwitch() const { return m_cameraMirror; }
    QComboBox* cameraBackgroundPicker() const { return m_cameraBackground; }
    QComboBox* cameraQualityPicker() const { return m_cameraQuality; }

    // Automatic, the three presets, and last, when the stored size is above 0 and no preset's, the
    // stored size as a custom entry.
    static std::vector<SizeChoice> cameraSizeChoices(std::int64_t storedSize, const Localizer& texts);
    // The drawing key's description; with a key chosen, a second line says the keyboard must be
    // watched.
    static QString annotateModifierDescription(DoubleTapModifier modifier, const Localizer& texts);
    // "30 fps".
    static QString frameRateLabel(std::int64_t framesPerSecond);

private:
    SettingsRow* makeShortcutRow() const;
    void buildShortcutsGroup();
    void buildRecordingGroup();
    void addOutputRows();
    void addBehaviourRows();
    void addOverlayRows();
    void buildCameraGroup();
    void refreshFromRecording(const RecordingSettings& current);
    void refreshShortcutRow();
    void refreshCameraSizes();

    SettingsRootView& m_root;
    CaptureSettingsRequests& m_requests;
    SettingsPermissionBanner* m_banner = nullptr;
    SettingsRow* m_shortcutRow = nullptr;
    SettingsGroupView* m_recordingGroup = nullptr;
    SettingsGroupView* m_cameraGroup = nullptr;
    SettingsRow* m_saveFolderRow = nullptr;
    SettingsRow* m_captureCardRow = nullptr;
    RecordingFormatDefaultPicker* m_format = nullptr;
    QComboBox* m_frameRate = nullptr;
    QComboBox* m_gifFrameRate = nullptr;
    SettingsSegmentedTabs* m_scale = nullptr;
    SettingsSwitch* m_cursor = nullptr;
    QComboBox* m_countdown = nullptr;
    SettingsSwitch* m_systemAudio = nullptr;
    SettingsSwitch* m_microphone = nullptr;
    std::map<RecordingEffectsController::Effect, RecordingEffectDefaultToggle*> m_effects;
    PresentationEffectColorSwatches* m_swatches = nullptr;
    SettingsRow* m_radiusRow = nullptr;
    QComboBox* m_drawModifier = nullptr;
    SettingsRow* m_drawModifierRow = nullptr;
    RecordingCameraEnableSwitch* m_cameraSwitch = nullptr;
    CaptureDevicePicker* m_cameraDevice = nullptr;
    SettingsSegmentedTabs* m_cameraShape = nullptr;
    QComboBox* m_cameraSize = nullptr;
    SettingsSwitch* m_cameraMirror = nullptr;
    QComboBox* m_cameraBackground = nullptr;
    QComboBox* m_cameraQuality = nullptr;
    struct Subscriptions;
    std::unique_ptr<Subscriptions> m_subscriptions;
};

} // namespace tulvo
