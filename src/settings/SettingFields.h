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
extern const Setting<std::vector<FilterCategory>> categories;
extern const Setting<bool> previewVisible;
extern const Setting<bool> resetSearchOnPanelHide;

} // namespace setting

} // namespace tulvo
