#pragma once

// Every field of the settings record as a typed descriptor: which member of AppSettings it is and
// which group owns it. Areas and the settings window name a field through its descriptor
// (SettingsService::set(setting::previewVisible, false)), never by a string. How the field is stored
// (keys, type, registered default, clamp) is the row SettingsStore::fields() holds for it, found
// with SettingsStore::field(descriptor).
//
// The descriptors are constants, initialised before any code runs.

#include "settings/AppSettings.h"
#include "settings/SettingsGroup.h"

namespace tulvo {

// The part of a descriptor that does not depend on the field's type.
struct SettingDescriptor {
    // The member's name, for logs.
    const char* name;
    // The area that follows the field and alone writes it.
    SettingsGroup group;
};

template <typename T> struct Setting : SettingDescriptor {
    T AppSettings::*member;

    const T& of(const AppSettings& settings) const { return settings.*member; }
};

namespace setting {

extern const Setting<PanelDisplayMode> panelDisplayMode;
extern const Setting<double> barHeight;
extern const Setting<OpenWindowPosition> openWindowPosition;
extern const Setting<std::optional<double>> windowOriginX;
extern const Setting<std::optional<double>> windowOriginY;
extern const Setting<bool> returnToTopAfterPaste;
extern const Setting<double> windowWidth;
extern const Setting<double> windowHeight;
extern const Setting<double> listWidth;
extern const Setting<std::optional<GlobalHotkeyBinding>> openPanelHotkey;
extern const Setting<std::optional<GlobalHotkeyBinding>> pinFirstItemHotkey;
extern const Setting<std::optional<GlobalHotkeyBinding>> screenshotHotkey;
extern const Setting<std::optional<GlobalHotkeyBinding>> captureTextHotkey;
extern const Setting<std::optional<GlobalHotkeyBinding>> scrollCaptureHotkey;
extern const Setting<std::optional<GlobalHotkeyBinding>> delayedScreenshotHotkey;
extern const Setting<std::int64_t> screenshotDelaySeconds;
extern const Setting<bool> captureCardEnabled;
extern const Setting<CaptureCardCorner> captureCardCorner;
extern const Setting<std::int64_t> captureCardDismissSeconds;
extern const Setting<std::int64_t> captureLibraryLimit;
extern const Setting<bool> captureHandledBySiblingApp;
extern const Setting<bool> screenshotElementSnap;
extern const Setting<bool> screenshotDropShadow;
extern const Setting<bool> captureProcessVisibleToOtherApps;
extern const Setting<bool> scrollCaptureAutoScroll;
extern const Setting<bool> scrollCaptureForcePointerWarp;
extern const Setting<std::optional<GlobalHotkeyBinding>> recordingHotkey;
extern const Setting<std::int64_t> recordingFPS;
extern const Setting<std::int64_t> recordingGIFFPS;
extern const Setting<std::int64_t> recordingScale;
extern const Setting<bool> recordingShowsCursor;
extern const Setting<std::int64_t> recordingCountdown;
extern const Setting<bool> recordingCaptureSystemAudio;
extern const Setting<bool> recordingCaptureMic;
extern const Setting<std::optional<QString>> recordingFormat;
extern const Setting<bool> recordingCameraEnabled;
extern const Setting<std::optional<QString>> recordingCameraDeviceID;
extern const Setting<std::int64_t> recordingCameraSize;
extern const Setting<RecordingCameraShape> recordingCameraShape;
extern const Setting<bool> recordingCameraMirrored;
extern const Setting<RecordingCameraBackground> recordingCameraBackground;
extern const Setting<RecordingCameraQuality> recordingCameraQuality;
extern const Setting<std::optional<GlobalHotkeyBinding>> recordingPauseHotkey;
extern const Setting<std::optional<GlobalHotkeyBinding>> audioRecordingHotkey;
extern const Setting<std::optional<GlobalHotkeyBinding>> audioRecordingPauseHotkey;
extern const Setting<std::optional<QString>> audioRecordingInputDeviceID;
extern const Setting<std::int64_t> audioRecordingMaxMinutes;
extern const Setting<AudioRecordingQuality> audioRecordingQuality;
extern const Setting<bool> audioRecordingCapturesSystemAudio;
extern const Setting<DoubleTapModifier> annotationDrawModifier;
extern const Setting<std::optional<GlobalHotkeyBinding>> presentationHotkey;
extern const Setting<std::optional<GlobalHotkeyBinding>> presentationAnnotateHotkey;
extern const Setting<std::optional<GlobalHotkeyBinding>> pasteQueueHotkey;
extern const Setting<bool> pasteQueueKeepsListWhenDone;
extern const Setting<std::optional<GlobalHotkeyBinding>> translateRegionHotkey;
extern const Setting<bool> autoTranslateClipboard;
extern const Setting<bool> autoTranslateAllowsCloud;
extern const Setting<DoubleTapModifier> presentationDrawModifier;
extern const Setting<DoubleTapModifier> doubleTapModifier;
extern const Setting<DoubleTapModifier> pinFirstItemDoubleTapModifier;
extern const Setting<bool> textSnippetExpansionEnabled;
extern const Setting<QString> textExpansionPrefix;
extern const Setting<bool> textExpansionCaseSensitive;
extern const Setting<std::int64_t> textExpansionDirectTextLimit;
extern const Setting<std::vector<FilterCategory>> categories;
extern const Setting<bool> previewVisible;
extern const Setting<bool> resetSearchOnPanelHide;
extern const Setting<bool> syncEnabled;
extern const Setting<std::int64_t> syncImageAssetLimitMB;
extern const Setting<std::int64_t> syncAssetPrefetchMB;
extern const Setting<std::int64_t> syncFileContentMB;
extern const Setting<QString> syncServerHost;
extern const Setting<std::int64_t> syncServerPort;
extern const Setting<QString> syncServerDatabase;
extern const Setting<QString> syncServerUser;
extern const Setting<std::optional<double>> screenshotLoupeZoom;
extern const Setting<std::optional<QString>> screenshotLastRegionGlobal;
extern const Setting<bool> screenshotHintPanelHidden;
extern const Setting<std::optional<QByteArray>> annotationStyleDefaults;
extern const Setting<std::optional<QByteArray>> annotationRecentColors;
extern const Setting<std::optional<QByteArray>> captureSaveFolderBookmark;
extern const Setting<std::optional<QString>> captureSaveFolderLegacyPath;
extern const Setting<bool> captureDeleteSkipsConfirmation;
extern const Setting<std::optional<QByteArray>> syncPublishedCategories;
extern const Setting<std::optional<QString>> presentationScope;
extern const Setting<bool> presentationMagnifier;
extern const Setting<std::optional<double>> presentationMagnifierZoom;
extern const Setting<std::optional<double>> presentationSpotlightRadius;
extern const Setting<bool> presentationStartsAnnotating;
extern const Setting<std::optional<QString>> presentationBackdrop;
extern const Setting<std::optional<QString>> presentationLastTool;
extern const Setting<std::int64_t> presentationLastColor;
extern const Setting<std::optional<QString>> presentationEffectColor;
extern const Setting<bool> presentationEffectCursor;
extern const Setting<bool> presentationEffectSpotlight;
extern const Setting<bool> presentationEffectRipple;
extern const Setting<bool> presentationEffectKeyDisplay;
extern const Setting<std::int64_t> presentationInkLifetime;
extern const Setting<std::optional<double>> presentationToolbarRelX;
extern const Setting<std::optional<double>> presentationToolbarRelY;
extern const Setting<std::optional<QString>> presentationToolbarDock;
extern const Setting<std::optional<double>> presentationToolbarDockAlong;
extern const Setting<bool> recordingPinAfterGIF;
extern const Setting<std::optional<bool>> recordingEffectSpotlight;
extern const Setting<std::optional<bool>> recordingEffectRipple;
extern const Setting<std::optional<bool>> recordingEffectKeyDisplay;
extern const Setting<std::optional<bool>> recordingEffectDimSpotlight;
extern const Setting<std::optional<QString>> recordingEffectColor;
extern const Setting<std::optional<double>> recordingCameraRelativeX;
extern const Setting<std::optional<double>> recordingCameraRelativeY;
extern const Setting<std::optional<QString>> recordingCameraBorder;
extern const Setting<bool> recordingCameraShadow;
extern const Setting<bool> recordingCameraCenterStage;
extern const Setting<std::map<QString, RecordingCameraStoredFraming>> recordingCameraFramings;
extern const Setting<std::optional<QByteArray>> translationProviders;
extern const Setting<std::optional<QString>> translationTargetLanguage;
extern const Setting<std::optional<QString>> translationSecondaryLanguage;
extern const Setting<bool> translationHistoryEnabled;
extern const Setting<std::int64_t> translationHistoryDays;
extern const Setting<std::optional<QString>> translationCardLayout;
extern const Setting<std::optional<double>> translationCardWidth;
extern const Setting<std::optional<double>> translationCardHeight;
extern const Setting<std::optional<double>> translationCardFontSize;
extern const Setting<bool> translationLanguageHintDismissed;
extern const Setting<std::int64_t> translationLanguageHintShown;
extern const Setting<std::optional<double>> translationClipPaneHeight;
extern const Setting<bool> translationProviderOrderMigrated;
extern const Setting<std::optional<QString>> translationLegacyEngine;
extern const Setting<std::optional<QString>> translationLegacyCloudPreset;
extern const Setting<bool> translationLegacyDeepLFree;
extern const Setting<std::optional<QString>> translationLegacyCloudEndpoint;
extern const Setting<std::optional<QString>> translationLegacyCloudModel;
extern const Setting<std::optional<QString>> translationLegacySelectedProvider;
extern const Setting<std::map<QString, bool>> translationKeyFlags;

} // namespace setting

} // namespace tulvo
