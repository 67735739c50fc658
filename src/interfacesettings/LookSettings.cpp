#include "interfacesettings/LookSettings.h"

#include "settings/StoredFieldKinds.h"

#include <vector>

namespace tulvo {

std::span<const StoredField<LookSettings>> LookSettings::storedFields()
{
    using namespace stored_field;
    static const std::vector<StoredField<LookSettings>> fields{
        field<Choice>(&LookSettings::appearanceMode, "appearanceMode"),
        field<Choice>(&LookSettings::accentColor, "accentColor"),
    };
    return fields;
}

} // namespace tulvo
