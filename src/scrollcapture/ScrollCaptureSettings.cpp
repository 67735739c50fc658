#include "scrollcapture/ScrollCaptureSettings.h"

#include "settings/StoredFieldKinds.h"

#include <vector>

namespace tulvo {

std::span<const StoredField<ScrollCaptureSettings>> ScrollCaptureSettings::storedFields()
{
    using namespace stored_field;
    static const std::vector<StoredField<ScrollCaptureSettings>> fields{
        field<Flag, registered>(&ScrollCaptureSettings::autoScroll, "scrollCaptureAutoScroll"),
        field<Flag>(&ScrollCaptureSettings::forcePointerWarp, "scrollCaptureForcePointerWarp"),
    };
    return fields;
}

} // namespace tulvo
