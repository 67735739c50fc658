#pragma once

// How many clips, and how old, the history keeps. Kept under "historyLimit" and "retentionDays"
// (integers, 0 registered for both).

#include "core/RetentionPolicy.h"
#include "settings/SettingsRecord.h"

#include <cstdint>
#include <span>

namespace tulvo {

struct HistorySettings {
    // 100, 500 or 2000 clips; any other value means no count limit.
    std::int64_t limit = 0;
    // 7, 30 or 90 days; any other value means no age limit.
    std::int64_t retentionDays = 0;

    // History limit 100, 500 or 2000 and retention days 7, 30 or 90; anything else is unlimited.
    RetentionPolicy retentionPolicy() const;

    bool operator==(const HistorySettings&) const = default;
    static std::span<const StoredField<HistorySettings>> storedFields();
};

} // namespace tulvo
