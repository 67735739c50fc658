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
constexpr Setting<AppearanceMode> appearanceMode{{"appearanceMode", SettingsGroup::appearance},
                                                 &AppSettings::appearanceMode};
constexpr Setting<AccentColor> accentColor{{"accentColor", SettingsGroup::appearance},
                                           &AppSettings::accentColor};
constexpr Setting<AppLanguage> appLanguage{{"appLanguage", SettingsGroup::language},
                                           &AppSettings::appLanguage};
constexpr Setting<double> windowWidth{{"windowWidth", SettingsGroup::panel}, &AppSettings::windowWidth};
constexpr Setting<double> windowHeight{{"windowHeight", SettingsGroup::panel}, &AppSettings::windowHeight};
constexpr Setting<double> listWidth{{"listWidth", SettingsGroup::panel}, &AppSettings::listWidth};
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
constexpr Setting<bool> autoTranslateClipboard{{"autoTranslateClipboard", SettingsGroup::translation},
                                               &AppSettings::autoTranslateClipboard};
constexpr Setting<bool> autoTranslateAllowsCloud{{"autoTranslateAllowsCloud", SettingsGroup::translation},
                                                 &AppSettings::autoTranslateAllowsCloud};
constexpr Setting<std::vector<FilterCategory>> categories{{"categories", SettingsGroup::panel},
                                                          &AppSettings::categories};
constexpr Setting<bool> previewVisible{{"previewVisible", SettingsGroup::panel},
                                       &AppSettings::previewVisible};
constexpr Setting<bool> resetSearchOnPanelHide{{"resetSearchOnPanelHide", SettingsGroup::panel},
                                               &AppSettings::resetSearchOnPanelHide};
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
