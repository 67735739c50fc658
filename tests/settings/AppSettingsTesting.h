#pragma once

// Test help for settings records: the names of the fields in which two records differ, so that a
// failed comparison says where (the fields are those of the settings store's table), and a record
// in which every field differs from its default.

#include "settings/AppSettings.h"
#include "settings/SettingsStore.h"

#include <string>
#include <vector>

namespace tulvo::testing {

inline const std::vector<std::string> kNoDifferences;

// A difference in a field that the store's table lacks still shows, under this name.
inline constexpr auto kFieldOutsideTheTable = "(a field outside the settings store's table)";

inline std::vector<std::string> differingFields(const AppSettings& a, const AppSettings& b)
{
    std::vector<std::string> names;
    for (const SettingsStore::Field& field : SettingsStore::fields())
        if (!field.equal(a, b)) names.emplace_back(field.name);
    if (names.empty() && !(a == b)) names.emplace_back(kFieldOutsideTheTable);
    return names;
}

// Every field changed from its default to another valid value that a save and load keep as it is.
inline AppSettings changedRecord()
{
    AppSettings s = AppSettings::defaults();
    s.panelDisplayMode = PanelDisplayMode::topBar;
    s.barHeight = 400;
    s.openWindowPosition = OpenWindowPosition::nearMouse;
    s.windowOriginX = 12.5;
    s.windowOriginY = -30;
    s.returnToTopAfterPaste = false;
    s.windowWidth = 5000; // not clamped
    s.windowHeight = 100;
    s.listWidth = 280.5;
    s.openPanelHotkey = GlobalHotkeyBinding{1, 256};
    s.pinFirstItemHotkey = std::nullopt;
    s.screenshotHotkey = GlobalHotkeyBinding{20, 2048 | 512};
    s.captureTextHotkey = GlobalHotkeyBinding{21, 4096};
    s.scrollCaptureHotkey = GlobalHotkeyBinding{22, 256 | 2048 | 4096 | 512};
    s.delayedScreenshotHotkey = GlobalHotkeyBinding{0xFFFFFFFFu, 256};
    s.screenshotDelaySeconds = 7;
    s.captureCardEnabled = false;
    s.captureCardCorner = CaptureCardCorner::topLeft;
    s.captureCardDismissSeconds = 4;
    s.captureLibraryLimit = 50;
    s.captureHandledBySiblingApp = true;
    s.screenshotElementSnap = false;
    s.screenshotDropShadow = true;
    s.captureProcessVisibleToOtherApps = true;
    s.scrollCaptureAutoScroll = true;
    s.recordingHotkey = std::nullopt;
    s.recordingFPS = 60;
    s.recordingGIFFPS = 15;
    s.recordingScale = 1;
    s.recordingShowsCursor = false;
    s.recordingCountdown = 0;
    s.recordingCaptureSystemAudio = true;
    s.recordingCaptureMic = true;
    s.recordingFormat = u"gif"_qs;
    s.recordingCameraEnabled = true;
    s.recordingCameraDeviceID = u"cam-1"_qs;
    s.recordingCameraSize = 120;
    s.recordingCameraShape = RecordingCameraShape::wide;
    s.recordingCameraMirrored = true;
    s.recordingCameraBackground = RecordingCameraBackground::blur;
    s.recordingCameraQuality = RecordingCameraQuality::hd1080;
    s.recordingPauseHotkey = GlobalHotkeyBinding{23, 256};
    s.audioRecordingHotkey = GlobalHotkeyBinding{24, 256};
    s.audioRecordingPauseHotkey = GlobalHotkeyBinding{25, 256};
    s.audioRecordingInputDeviceID = QString(); // an empty identifier stays empty
    s.audioRecordingMaxMinutes = 90;
    s.audioRecordingQuality = AudioRecordingQuality::high;
    s.audioRecordingCapturesSystemAudio = true;
    s.annotationDrawModifier = DoubleTapModifier::off;
    s.presentationHotkey = GlobalHotkeyBinding{26, 256};
    s.presentationAnnotateHotkey = GlobalHotkeyBinding{27, 256};
    s.pasteQueueHotkey = GlobalHotkeyBinding{28, 256};
    s.pasteQueueKeepsListWhenDone = true;
    s.translateRegionHotkey = GlobalHotkeyBinding{29, 4096 | 512};
    s.autoTranslateClipboard = true;
    s.autoTranslateAllowsCloud = true;
    s.presentationDrawModifier = DoubleTapModifier::option;
    s.doubleTapModifier = DoubleTapModifier::command;
    s.pinFirstItemDoubleTapModifier = DoubleTapModifier::control;
    s.textSnippetExpansionEnabled = false;
    s.textExpansionPrefix = u"::"_qs;
    s.textExpansionCaseSensitive = true;
    s.categories = {
        *FilterCategory::builtinDefault(FilterCategory::BuiltinID::snippets),
        *FilterCategory::builtinDefault(FilterCategory::BuiltinID::all),
        FilterCategory::newCustom(u"Work"_qs, u"briefcase"_qs, u"#FF0000"_qs, CategoryRule::matchAll())};
    s.previewVisible = false;
    s.resetSearchOnPanelHide = false;
    s.syncEnabled = true;
    s.syncImageAssetLimitMB = 5;
    s.syncAssetPrefetchMB = 1;
    s.syncFileContentMB = 100;
    s.screenshotLoupeZoom = 4;
    s.screenshotLastRegionGlobal = u"{{10, 20}, {300, 200}}"_qs;
    s.screenshotHintPanelHidden = true;
    s.annotationStyleDefaults = QByteArray(R"({"version":4})");
    s.annotationRecentColors = QByteArray("[[1,0,0]]");
    s.captureSaveFolderBookmark = QByteArray("bookmark");
    s.captureSaveFolderLegacyPath = u"~/Shots"_qs;
    s.captureDeleteSkipsConfirmation = true;
    s.syncPublishedCategories = QByteArray(R"([{"id":"c1","published":true}])");
    s.presentationScope = u"allScreens"_qs;
    s.presentationMagnifier = true;
    s.presentationMagnifierZoom = 3.5;
    s.presentationSpotlightRadius = 220;
    s.presentationStartsAnnotating = false;
    s.presentationBackdrop = u"whiteboard"_qs;
    s.presentationLastTool = u"laser"_qs;
    s.presentationLastColor = 3;
    s.presentationEffectColor = u"blue"_qs;
    s.presentationEffectCursor = true;
    s.presentationEffectSpotlight = true;
    s.presentationEffectRipple = true;
    s.presentationEffectKeyDisplay = true;
    s.presentationInkLifetime = 30;
    s.presentationToolbarRelX = 0.25;
    s.presentationToolbarRelY = 0.75;
    s.presentationToolbarDock = u"left"_qs;
    s.presentationToolbarDockAlong = 0.5;
    s.recordingPinAfterGIF = true;
    s.recordingEffectSpotlight = true;
    s.recordingEffectRipple = true;
    s.recordingEffectKeyDisplay = true;
    s.recordingEffectDimSpotlight = true;
    s.recordingEffectColor = u"green"_qs;
    s.recordingCameraRelativeX = 0.25;
    s.recordingCameraRelativeY = 0.75;
    s.recordingCameraBorder = u"accent"_qs;
    s.recordingCameraShadow = false;
    s.recordingCameraCenterStage = true;
    s.recordingCameraFramings = {{u"systemDefault"_qs, {.zoom = 2, .panX = 0.5, .panY = -0.25}},
                                 {u"usb.cam"_qs, {.zoom = 1.5, .panX = std::nullopt, .panY = 1}}};
    s.translationProviders = QByteArray(R"([{"id":"apple"}])");
    s.translationTargetLanguage = u"de"_qs;
    s.translationSecondaryLanguage = u"ask"_qs;
    s.translationHistoryEnabled = false;
    s.translationHistoryDays = 0;
    s.translationCardLayout = u"horizontal"_qs;
    s.translationCardWidth = 480;
    s.translationCardHeight = 320;
    s.translationCardFontSize = 15;
    s.translationLanguageHintDismissed = true;
    s.translationLanguageHintShown = 2;
    s.translationClipPaneHeight = 300;
    s.translationProviderOrderMigrated = true;
    s.translationLegacyEngine = u"deepL"_qs;
    s.translationLegacyCloudPreset = u"deepSeek"_qs;
    s.translationLegacyDeepLFree = false;
    s.translationLegacyCloudEndpoint = u"https://llm.test/v1"_qs;
    s.translationLegacyCloudModel = u"m"_qs;
    s.translationLegacySelectedProvider = u"deepl"_qs;
    s.translationKeyFlags = {{u"deepl"_qs, true}, {u"openai-compatible.openAI"_qs, false}};
    return s;
}

} // namespace tulvo::testing
