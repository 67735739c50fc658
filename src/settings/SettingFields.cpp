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
constexpr Setting<std::vector<FilterCategory>> categories{{"categories", SettingsGroup::panel},
                                                          &AppSettings::categories};
constexpr Setting<bool> previewVisible{{"previewVisible", SettingsGroup::panel},
                                       &AppSettings::previewVisible};
constexpr Setting<bool> resetSearchOnPanelHide{{"resetSearchOnPanelHide", SettingsGroup::panel},
                                               &AppSettings::resetSearchOnPanelHide};

} // namespace tulvo::setting
