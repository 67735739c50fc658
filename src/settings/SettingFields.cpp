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

} // namespace tulvo::setting
