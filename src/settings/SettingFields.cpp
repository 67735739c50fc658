#include "settings/SettingFields.h"

namespace tulvo::setting {

constexpr Setting<PanelDisplayMode> panelDisplayMode{{"panelDisplayMode", SettingsGroup::panel},
                                                     &AppSettings::panelDisplayMode};
constexpr Setting<double> barHeight{{"barHeight", SettingsGroup::panel}, &AppSettings::barHeight};
constexpr Setting<OpenWindowPosition> openWindowPosition{{"openWindowPosition", SettingsGroup::panel},
                                                         &AppSettings::openWindowPosition};
constexpr Setting<std::optional<double>> windowOriginX{{"windowOriginX", SettingsGroup::panel},
                                                       &AppSettings::windowOriginX};
constexpr Setting<std::optional<double>> windowOriginY{{"windowOriginY", SettingsGroup::panel},
                                                       &AppSettings::windowOriginY};
constexpr Setting<bool> returnToTopAfterPaste{{"returnToTopAfterPaste", SettingsGroup::panel},
                                              &AppSettings::returnToTopAfterPaste};
constexpr Setting<double> windowWidth{{"windowWidth", SettingsGroup::panel}, &AppSettings::windowWidth};
constexpr Setting<double> windowHeight{{"windowHeight", SettingsGroup::panel}, &AppSettings::windowHeight};
constexpr Setting<double> listWidth{{"listWidth", SettingsGroup::panel}, &AppSettings::listWidth};
constexpr Setting<std::optional<GlobalHotkeyBinding>> openPanelHotkey{
    {"openPanelHotkey", SettingsGroup::hotkeys}, &AppSettings::openPanelHotkey};
constexpr Setting<std::optional<GlobalHotkeyBinding>> pinFirstItemHotkey{
    {"pinFirstItemHotkey", SettingsGroup::hotkeys}, &AppSettings::pinFirstItemHotkey};
constexpr Setting<std::optional<GlobalHotkeyBinding>> screenshotHotkey{
    {"screenshotHotkey", SettingsGroup::hotkeys}, &AppSettings::screenshotHotkey};
constexpr Setting<std::optional<GlobalHotkeyBinding>> captureTextHotkey{
    {"captureTextHotkey", SettingsGroup::hotkeys}, &AppSettings::captureTextHotkey};
constexpr Setting<std::optional<GlobalHotkeyBinding>> scrollCaptureHotkey{
    {"scrollCaptureHotkey", SettingsGroup::hotkeys}, &AppSettings::scrollCaptureHotkey};
constexpr Setting<std::optional<GlobalHotkeyBinding>> delayedScreenshotHotkey{
    {"delayedScreenshotHotkey", SettingsGroup::hotkeys}, &AppSettings::delayedScreenshotHotkey};
constexpr Setting<std::int64_t> screenshotDelaySeconds{
    {"screenshotDelaySeconds", SettingsGroup::screenCapture}, &AppSettings::screenshotDelaySeconds};
constexpr Setting<bool> captureCardEnabled{{"captureCardEnabled", SettingsGroup::screenCapture},
                                           &AppSettings::captureCardEnabled};
constexpr Setting<CaptureCardCorner> captureCardCorner{{"captureCardCorner", SettingsGroup::screenCapture},
                                                       &AppSettings::captureCardCorner};
constexpr Setting<std::int64_t> captureCardDismissSeconds{
    {"captureCardDismissSeconds", SettingsGroup::screenCapture}, &AppSettings::captureCardDismissSeconds};
constexpr Setting<std::int64_t> captureLibraryLimit{{"captureLibraryLimit", SettingsGroup::screenCapture},
                                                    &AppSettings::captureLibraryLimit};
constexpr Setting<bool> captureHandledBySiblingApp{
    {"captureHandledBySiblingApp", SettingsGroup::screenCapture}, &AppSettings::captureHandledBySiblingApp};
constexpr Setting<bool> screenshotElementSnap{{"screenshotElementSnap", SettingsGroup::screenCapture},
                                              &AppSettings::screenshotElementSnap};
constexpr Setting<bool> screenshotDropShadow{{"screenshotDropShadow", SettingsGroup::screenCapture},
                                             &AppSettings::screenshotDropShadow};
constexpr Setting<bool> captureProcessVisibleToOtherApps{
    {"captureProcessVisibleToOtherApps", SettingsGroup::screenCapture},
    &AppSettings::captureProcessVisibleToOtherApps};
constexpr Setting<bool> scrollCaptureAutoScroll{{"scrollCaptureAutoScroll", SettingsGroup::screenCapture},
                                                &AppSettings::scrollCaptureAutoScroll};
constexpr Setting<bool> scrollCaptureForcePointerWarp{
    {"scrollCaptureForcePointerWarp", SettingsGroup::screenCapture},
    &AppSettings::scrollCaptureForcePointerWarp};
constexpr Setting<std::optional<GlobalHotkeyBinding>> recordingHotkey{
    {"recordingHotkey", SettingsGroup::hotkeys}, &AppSettings::recordingHotkey};
constexpr Setting<std::int64_t> recordingFPS{{"recordingFPS", SettingsGroup::screenCapture},
                                             &AppSettings::recordingFPS};
constexpr Setting<std::int64_t> recordingGIFFPS{{"recordingGIFFPS", SettingsGroup::screenCapture},
                                                &AppSettings::recordingGIFFPS};
constexpr Setting<std::int64_t> recordingScale{{"recordingScale", SettingsGroup::screenCapture},
                                               &AppSettings::recordingScale};
constexpr Setting<bool> recordingShowsCursor{{"recordingShowsCursor", SettingsGroup::screenCapture},
                                             &AppSettings::recordingShowsCursor};
constexpr Setting<std::int64_t> recordingCountdown{{"recordingCountdown", SettingsGroup::screenCapture},
                                                   &AppSettings::recordingCountdown};
constexpr Setting<bool> recordingCaptureSystemAudio{
    {"recordingCaptureSystemAudio", SettingsGroup::screenCapture}, &AppSettings::recordingCaptureSystemAudio};
constexpr Setting<bool> recordingCaptureMic{{"recordingCaptureMic", SettingsGroup::screenCapture},
                                            &AppSettings::recordingCaptureMic};
constexpr Setting<std::optional<QString>> recordingFormat{{"recordingFormat", SettingsGroup::screenCapture},
                                                          &AppSettings::recordingFormat};
constexpr Setting<bool> recordingCameraEnabled{{"recordingCameraEnabled", SettingsGroup::screenCapture},
                                               &AppSettings::recordingCameraEnabled};
constexpr Setting<std::optional<QString>> recordingCameraDeviceID{
    {"recordingCameraDeviceID", SettingsGroup::screenCapture}, &AppSettings::recordingCameraDeviceID};
constexpr Setting<std::int64_t> recordingCameraSize{{"recordingCameraSize", SettingsGroup::screenCapture},
                                                    &AppSettings::recordingCameraSize};
constexpr Setting<RecordingCameraShape> recordingCameraShape{
    {"recordingCameraShape", SettingsGroup::screenCapture}, &AppSettings::recordingCameraShape};
constexpr Setting<bool> recordingCameraMirrored{{"recordingCameraMirrored", SettingsGroup::screenCapture},
                                                &AppSettings::recordingCameraMirrored};
constexpr Setting<RecordingCameraBackground> recordingCameraBackground{
    {"recordingCameraBackground", SettingsGroup::screenCapture}, &AppSettings::recordingCameraBackground};
constexpr Setting<RecordingCameraQuality> recordingCameraQuality{
    {"recordingCameraQuality", SettingsGroup::screenCapture}, &AppSettings::recordingCameraQuality};
constexpr Setting<std::optional<GlobalHotkeyBinding>> recordingPauseHotkey{
    {"recordingPauseHotkey", SettingsGroup::hotkeys}, &AppSettings::recordingPauseHotkey};
constexpr Setting<std::optional<GlobalHotkeyBinding>> audioRecordingHotkey{
    {"audioRecordingHotkey", SettingsGroup::hotkeys}, &AppSettings::audioRecordingHotkey};
constexpr Setting<std::optional<GlobalHotkeyBinding>> audioRecordingPauseHotkey{
    {"audioRecordingPauseHotkey", SettingsGroup::hotkeys}, &AppSettings::audioRecordingPauseHotkey};
constexpr Setting<std::optional<QString>> audioRecordingInputDeviceID{
    {"audioRecordingInputDeviceID", SettingsGroup::screenCapture}, &AppSettings::audioRecordingInputDeviceID};
constexpr Setting<std::int64_t> audioRecordingMaxMinutes{
    {"audioRecordingMaxMinutes", SettingsGroup::screenCapture}, &AppSettings::audioRecordingMaxMinutes};
constexpr Setting<AudioRecordingQuality> audioRecordingQuality{
    {"audioRecordingQuality", SettingsGroup::screenCapture}, &AppSettings::audioRecordingQuality};
constexpr Setting<bool> audioRecordingCapturesSystemAudio{
    {"audioRecordingCapturesSystemAudio", SettingsGroup::screenCapture},
    &AppSettings::audioRecordingCapturesSystemAudio};
constexpr Setting<DoubleTapModifier> annotationDrawModifier{
    {"annotationDrawModifier", SettingsGroup::screenCapture}, &AppSettings::annotationDrawModifier};
constexpr Setting<std::optional<GlobalHotkeyBinding>> presentationHotkey{
    {"presentationHotkey", SettingsGroup::hotkeys}, &AppSettings::presentationHotkey};
constexpr Setting<std::optional<GlobalHotkeyBinding>> presentationAnnotateHotkey{
    {"presentationAnnotateHotkey", SettingsGroup::hotkeys}, &AppSettings::presentationAnnotateHotkey};
constexpr Setting<std::optional<GlobalHotkeyBinding>> pasteQueueHotkey{
    {"pasteQueueHotkey", SettingsGroup::hotkeys}, &AppSettings::pasteQueueHotkey};
constexpr Setting<bool> pasteQueueKeepsListWhenDone{
    {"pasteQueueKeepsListWhenDone", SettingsGroup::pasteQueue}, &AppSettings::pasteQueueKeepsListWhenDone};
constexpr Setting<std::optional<GlobalHotkeyBinding>> translateRegionHotkey{
    {"translateRegionHotkey", SettingsGroup::hotkeys}, &AppSettings::translateRegionHotkey};
constexpr Setting<bool> autoTranslateClipboard{{"autoTranslateClipboard", SettingsGroup::translation},
                                               &AppSettings::autoTranslateClipboard};
constexpr Setting<bool> autoTranslateAllowsCloud{{"autoTranslateAllowsCloud", SettingsGroup::translation},
                                                 &AppSettings::autoTranslateAllowsCloud};
constexpr Setting<DoubleTapModifier> presentationDrawModifier{
    {"presentationDrawModifier", SettingsGroup::screenCapture}, &AppSettings::presentationDrawModifier};
constexpr Setting<DoubleTapModifier> doubleTapModifier{{"doubleTapModifier", SettingsGroup::hotkeys},
                                                       &AppSettings::doubleTapModifier};
constexpr Setting<DoubleTapModifier> pinFirstItemDoubleTapModifier{
    {"pinFirstItemDoubleTapModifier", SettingsGroup::hotkeys}, &AppSettings::pinFirstItemDoubleTapModifier};
constexpr Setting<bool> textSnippetExpansionEnabled{
    {"textSnippetExpansionEnabled", SettingsGroup::textExpansion}, &AppSettings::textSnippetExpansionEnabled};
constexpr Setting<QString> textExpansionPrefix{{"textExpansionPrefix", SettingsGroup::textExpansion},
                                               &AppSettings::textExpansionPrefix};
constexpr Setting<bool> textExpansionCaseSensitive{
    {"textExpansionCaseSensitive", SettingsGroup::textExpansion}, &AppSettings::textExpansionCaseSensitive};
constexpr Setting<std::int64_t> textExpansionDirectTextLimit{
    {"textExpansionDirectTextLimit", SettingsGroup::textExpansion},
    &AppSettings::textExpansionDirectTextLimit};
constexpr Setting<std::vector<FilterCategory>> categories{{"categories", SettingsGroup::panel},
                                                          &AppSettings::categories};
constexpr Setting<bool> previewVisible{{"previewVisible", SettingsGroup::panel},
                                       &AppSettings::previewVisible};
constexpr Setting<bool> resetSearchOnPanelHide{{"resetSearchOnPanelHide", SettingsGroup::panel},
                                               &AppSettings::resetSearchOnPanelHide};
constexpr Setting<bool> syncEnabled{{"syncEnabled", SettingsGroup::sync}, &AppSettings::syncEnabled};
constexpr Setting<std::int64_t> syncImageAssetLimitMB{{"syncImageAssetLimitMB", SettingsGroup::sync},
                                                      &AppSettings::syncImageAssetLimitMB};
constexpr Setting<std::int64_t> syncAssetPrefetchMB{{"syncAssetPrefetchMB", SettingsGroup::sync},
                                                    &AppSettings::syncAssetPrefetchMB};
constexpr Setting<std::int64_t> syncFileContentMB{{"syncFileContentMB", SettingsGroup::sync},
                                                  &AppSettings::syncFileContentMB};
constexpr Setting<QString> syncServerHost{{"syncServerHost", SettingsGroup::sync}, &AppSettings::syncServerHost};
constexpr Setting<std::int64_t> syncServerPort{{"syncServerPort", SettingsGroup::sync},
                                               &AppSettings::syncServerPort};
constexpr Setting<QString> syncServerDatabase{{"syncServerDatabase", SettingsGroup::sync},
                                              &AppSettings::syncServerDatabase};
constexpr Setting<QString> syncServerUser{{"syncServerUser", SettingsGroup::sync}, &AppSettings::syncServerUser};
constexpr Setting<std::optional<double>> screenshotLoupeZoom{{"screenshotLoupeZoom", SettingsGroup::overlay},
                                                             &AppSettings::screenshotLoupeZoom};
constexpr Setting<std::optional<QString>> screenshotLastRegionGlobal{
    {"screenshotLastRegionGlobal", SettingsGroup::overlay}, &AppSettings::screenshotLastRegionGlobal};
constexpr Setting<bool> screenshotHintPanelHidden{{"screenshotHintPanelHidden", SettingsGroup::overlay},
                                                  &AppSettings::screenshotHintPanelHidden};
constexpr Setting<std::optional<QByteArray>> annotationStyleDefaults{
    {"annotationStyleDefaults", SettingsGroup::editor}, &AppSettings::annotationStyleDefaults};
constexpr Setting<std::optional<QByteArray>> annotationRecentColors{
    {"annotationRecentColors", SettingsGroup::editor}, &AppSettings::annotationRecentColors};
constexpr Setting<std::optional<QByteArray>> captureSaveFolderBookmark{
    {"captureSaveFolderBookmark", SettingsGroup::captureFiles}, &AppSettings::captureSaveFolderBookmark};
constexpr Setting<std::optional<QString>> captureSaveFolderLegacyPath{
    {"captureSaveFolderLegacyPath", SettingsGroup::captureFiles}, &AppSettings::captureSaveFolderLegacyPath};
constexpr Setting<bool> captureDeleteSkipsConfirmation{
    {"captureDeleteSkipsConfirmation", SettingsGroup::captureFiles},
    &AppSettings::captureDeleteSkipsConfirmation};
constexpr Setting<std::optional<QByteArray>> syncPublishedCategories{
    {"syncPublishedCategories", SettingsGroup::syncPublished}, &AppSettings::syncPublishedCategories};
constexpr Setting<std::optional<QString>> presentationScope{
    {"presentationScope", SettingsGroup::screenCapture}, &AppSettings::presentationScope};
constexpr Setting<bool> presentationMagnifier{{"presentationMagnifier", SettingsGroup::screenCapture},
                                              &AppSettings::presentationMagnifier};
constexpr Setting<std::optional<double>> presentationMagnifierZoom{
    {"presentationMagnifierZoom", SettingsGroup::screenCapture}, &AppSettings::presentationMagnifierZoom};
constexpr Setting<std::optional<double>> presentationSpotlightRadius{
    {"presentationSpotlightRadius", SettingsGroup::screenCapture}, &AppSettings::presentationSpotlightRadius};
constexpr Setting<bool> presentationStartsAnnotating{
    {"presentationStartsAnnotating", SettingsGroup::screenCapture},
    &AppSettings::presentationStartsAnnotating};
constexpr Setting<std::optional<QString>> presentationBackdrop{
    {"presentationBackdrop", SettingsGroup::screenCapture}, &AppSettings::presentationBackdrop};
constexpr Setting<std::optional<QString>> presentationLastTool{
    {"presentationLastTool", SettingsGroup::screenCapture}, &AppSettings::presentationLastTool};
constexpr Setting<std::int64_t> presentationLastColor{{"presentationLastColor", SettingsGroup::screenCapture},
                                                      &AppSettings::presentationLastColor};
constexpr Setting<std::optional<QString>> presentationEffectColor{
    {"presentationEffectColor", SettingsGroup::screenCapture}, &AppSettings::presentationEffectColor};
constexpr Setting<bool> presentationEffectCursor{{"presentationEffectCursor", SettingsGroup::screenCapture},
                                                 &AppSettings::presentationEffectCursor};
constexpr Setting<bool> presentationEffectSpotlight{
    {"presentationEffectSpotlight", SettingsGroup::screenCapture}, &AppSettings::presentationEffectSpotlight};
constexpr Setting<bool> presentationEffectRipple{{"presentationEffectRipple", SettingsGroup::screenCapture},
                                                 &AppSettings::presentationEffectRipple};
constexpr Setting<bool> presentationEffectKeyDisplay{
    {"presentationEffectKeyDisplay", SettingsGroup::screenCapture},
    &AppSettings::presentationEffectKeyDisplay};
constexpr Setting<std::int64_t> presentationInkLifetime{
    {"presentationInkLifetime", SettingsGroup::screenCapture}, &AppSettings::presentationInkLifetime};
constexpr Setting<std::optional<double>> presentationToolbarRelX{
    {"presentationToolbarRelX", SettingsGroup::screenCapture}, &AppSettings::presentationToolbarRelX};
constexpr Setting<std::optional<double>> presentationToolbarRelY{
    {"presentationToolbarRelY", SettingsGroup::screenCapture}, &AppSettings::presentationToolbarRelY};
constexpr Setting<std::optional<QString>> presentationToolbarDock{
    {"presentationToolbarDock", SettingsGroup::screenCapture}, &AppSettings::presentationToolbarDock};
constexpr Setting<std::optional<double>> presentationToolbarDockAlong{
    {"presentationToolbarDockAlong", SettingsGroup::screenCapture},
    &AppSettings::presentationToolbarDockAlong};
constexpr Setting<bool> recordingPinAfterGIF{{"recordingPinAfterGIF", SettingsGroup::screenCapture},
                                             &AppSettings::recordingPinAfterGIF};
constexpr Setting<std::optional<bool>> recordingEffectSpotlight{
    {"recordingEffectSpotlight", SettingsGroup::screenCapture}, &AppSettings::recordingEffectSpotlight};
constexpr Setting<std::optional<bool>> recordingEffectRipple{
    {"recordingEffectRipple", SettingsGroup::screenCapture}, &AppSettings::recordingEffectRipple};
constexpr Setting<std::optional<bool>> recordingEffectKeyDisplay{
    {"recordingEffectKeyDisplay", SettingsGroup::screenCapture}, &AppSettings::recordingEffectKeyDisplay};
constexpr Setting<std::optional<bool>> recordingEffectDimSpotlight{
    {"recordingEffectDimSpotlight", SettingsGroup::screenCapture}, &AppSettings::recordingEffectDimSpotlight};
constexpr Setting<std::optional<QString>> recordingEffectColor{
    {"recordingEffectColor", SettingsGroup::screenCapture}, &AppSettings::recordingEffectColor};
constexpr Setting<std::optional<double>> recordingCameraRelativeX{
    {"recordingCameraRelativeX", SettingsGroup::screenCapture}, &AppSettings::recordingCameraRelativeX};
constexpr Setting<std::optional<double>> recordingCameraRelativeY{
    {"recordingCameraRelativeY", SettingsGroup::screenCapture}, &AppSettings::recordingCameraRelativeY};
constexpr Setting<std::optional<QString>> recordingCameraBorder{
    {"recordingCameraBorder", SettingsGroup::screenCapture}, &AppSettings::recordingCameraBorder};
constexpr Setting<bool> recordingCameraShadow{{"recordingCameraShadow", SettingsGroup::screenCapture},
                                              &AppSettings::recordingCameraShadow};
constexpr Setting<bool> recordingCameraCenterStage{
    {"recordingCameraCenterStage", SettingsGroup::screenCapture}, &AppSettings::recordingCameraCenterStage};
constexpr Setting<std::map<QString, RecordingCameraStoredFraming>> recordingCameraFramings{
    {"recordingCameraFramings", SettingsGroup::screenCapture}, &AppSettings::recordingCameraFramings};

constexpr Setting<std::optional<QByteArray>> translationProviders{
    {"translationProviders", SettingsGroup::translation}, &AppSettings::translationProviders};
constexpr Setting<std::optional<QString>> translationTargetLanguage{
    {"translationTargetLanguage", SettingsGroup::translation}, &AppSettings::translationTargetLanguage};
constexpr Setting<std::optional<QString>> translationSecondaryLanguage{
    {"translationSecondaryLanguage", SettingsGroup::translation}, &AppSettings::translationSecondaryLanguage};
constexpr Setting<bool> translationHistoryEnabled{{"translationHistoryEnabled", SettingsGroup::translation},
                                                  &AppSettings::translationHistoryEnabled};
constexpr Setting<std::int64_t> translationHistoryDays{{"translationHistoryDays", SettingsGroup::translation},
                                                       &AppSettings::translationHistoryDays};
constexpr Setting<std::optional<QString>> translationCardLayout{
    {"translationCardLayout", SettingsGroup::translation}, &AppSettings::translationCardLayout};
constexpr Setting<std::optional<double>> translationCardWidth{
    {"translationCardWidth", SettingsGroup::translation}, &AppSettings::translationCardWidth};
constexpr Setting<std::optional<double>> translationCardHeight{
    {"translationCardHeight", SettingsGroup::translation}, &AppSettings::translationCardHeight};
constexpr Setting<std::optional<double>> translationCardFontSize{
    {"translationCardFontSize", SettingsGroup::translation}, &AppSettings::translationCardFontSize};
constexpr Setting<bool> translationLanguageHintDismissed{
    {"translationLanguageHintDismissed", SettingsGroup::translation},
    &AppSettings::translationLanguageHintDismissed};
constexpr Setting<std::int64_t> translationLanguageHintShown{
    {"translationLanguageHintShown", SettingsGroup::translation}, &AppSettings::translationLanguageHintShown};
constexpr Setting<std::optional<double>> translationClipPaneHeight{
    {"translationClipPaneHeight", SettingsGroup::translation}, &AppSettings::translationClipPaneHeight};
constexpr Setting<bool> translationProviderOrderMigrated{
    {"translationProviderOrderMigrated", SettingsGroup::translation},
    &AppSettings::translationProviderOrderMigrated};
constexpr Setting<std::optional<QString>> translationLegacyEngine{
    {"translationLegacyEngine", SettingsGroup::translation}, &AppSettings::translationLegacyEngine};
constexpr Setting<std::optional<QString>> translationLegacyCloudPreset{
    {"translationLegacyCloudPreset", SettingsGroup::translation}, &AppSettings::translationLegacyCloudPreset};
constexpr Setting<bool> translationLegacyDeepLFree{{"translationLegacyDeepLFree", SettingsGroup::translation},
                                                   &AppSettings::translationLegacyDeepLFree};
constexpr Setting<std::optional<QString>> translationLegacyCloudEndpoint{
    {"translationLegacyCloudEndpoint", SettingsGroup::translation},
    &AppSettings::translationLegacyCloudEndpoint};
constexpr Setting<std::optional<QString>> translationLegacyCloudModel{
    {"translationLegacyCloudModel", SettingsGroup::translation}, &AppSettings::translationLegacyCloudModel};
constexpr Setting<std::optional<QString>> translationLegacySelectedProvider{
    {"translationLegacySelectedProvider", SettingsGroup::translation},
    &AppSettings::translationLegacySelectedProvider};
constexpr Setting<std::map<QString, bool>> translationKeyFlags{
    {"translationKeyFlags", SettingsGroup::translation}, &AppSettings::translationKeyFlags};

} // namespace tulvo::setting
