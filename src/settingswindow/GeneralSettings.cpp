#include "settingswindow/GeneralSettings.h"

#include "product/BuildTarget.h"
#include "settings/StoredFieldKinds.h"

#include <vector>

namespace tulvo {

GeneralSettings GeneralSettings::defaults(const BuildTarget& target)
{
    GeneralSettings settings;
    settings.launchAtLogin = target.launchesAtLoginByDefault();
    return settings;
}

GeneralSettings GeneralSettings::defaults()
{
    return defaults(BuildTarget::current());
}

std::span<const StoredField<GeneralSettings>> GeneralSettings::storedFields()
{
    using namespace stored_field;
    static const std::vector<StoredField<GeneralSettings>> fields{
        field<Flag, registered>(&GeneralSettings::launchAtLogin, "launchAtLogin"),
        field<Flag, registered>(&GeneralSettings::showPanelAtStartup, "showPanelAtStartup"),
    };
    return fields;
}

} // namespace tulvo
