#pragma once

// The interface language. Kept under "appLanguage" by the language's raw name (a name of no
// language reads as the default, the desktop's); not registered with the user defaults.

#include "localization/AppLanguage.h"
#include "settings/SettingsRecord.h"

#include <span>

namespace tulvo {

struct LanguageSettings {
    AppLanguage language = AppLanguage::system;

    bool operator==(const LanguageSettings&) const = default;
    static std::span<const StoredField<LanguageSettings>> storedFields();
};

} // namespace tulvo
