#include "history/HistorySettings.h"

#include "settings/StoredFieldKinds.h"

#include <vector>

namespace tulvo {

RetentionPolicy HistorySettings::retentionPolicy() const
{
    return RetentionPolicy::fromSettings(limit, retentionDays);
}

std::span<const StoredField<HistorySettings>> HistorySettings::storedFields()
{
    using namespace stored_field;
    static const std::vector<StoredField<HistorySettings>> fields{
        field<Integer, registered>(&HistorySettings::limit, "historyLimit"),
        field<Integer, registered>(&HistorySettings::retentionDays, "retentionDays"),
    };
    return fields;
}

} // namespace tulvo
