#include "pin/PinSettings.h"

#include "settings/StoredFieldKinds.h"

#include <algorithm>
#include <vector>

namespace tulvo {

std::int64_t PinSettings::clampedOpacityPercent(std::int64_t percent)
{
    return std::clamp(percent, kLowestOpacityPercent, kHighestOpacityPercent);
}

namespace {

std::int64_t opacityPercentInRange(std::int64_t value, const std::int64_t&)
{
    return PinSettings::clampedOpacityPercent(value);
}

} // namespace

std::span<const StoredField<PinSettings>> PinSettings::storedFields()
{
    using namespace stored_field;
    static const std::vector<StoredField<PinSettings>> fields{
        field<ExactInteger>(&PinSettings::defaultOpacityPercent, "pin.defaultOpacityPercent",
                            {.onLoad = opacityPercentInRange, .onSave = opacityPercentInRange}),
        field<ExactFlag>(&PinSettings::showsShadow, "pin.showsShadow"),
    };
    return fields;
}

} // namespace tulvo
