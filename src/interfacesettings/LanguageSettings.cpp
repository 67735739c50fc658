#include "interfacesettings/LanguageSettings.h"

#include "settings/StoredFieldKinds.h"

#include <vector>

namespace tulvo {

std::span<const StoredField<LanguageSettings>> LanguageSettings::storedFields()
{
    using namespace stored_field;
    static const std::vector<StoredField<LanguageSettings>> fields{
        field<Choice>(&LanguageSettings::language, "appLanguage"),
    };
    return fields;
}

} // namespace tulvo
