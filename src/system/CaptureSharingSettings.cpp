#include "system/CaptureSharingSettings.h"

#include "settings/StoredFieldKinds.h"

#include <vector>

namespace tulvo {

std::span<const StoredField<CaptureSharingSettings>> CaptureSharingSettings::storedFields()
{
    using namespace stored_field;
    static const std::vector<StoredField<CaptureSharingSettings>> fields{
        field<Flag>(&CaptureSharingSettings::handledBySiblingApp, "captureHandledBySiblingApp"),
        field<Flag>(&CaptureSharingSettings::visibleToOtherApps, "captureProcessVisibleToOtherApps"),
    };
    return fields;
}

} // namespace tulvo
