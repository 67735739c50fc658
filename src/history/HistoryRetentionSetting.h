#pragma once

// How many clips, and how old, the history keeps, as another part of the program sets them (a
// retention policy synced from another computer). The history's settings record is the history's own:
// it is written here, each changed field as a change of its own, and nothing when neither differs.
// Inline, so that an area setting it links nothing else of the history but its record.
//
// Main thread.

#include "history/HistorySettings.h"
#include "settings/SettingsService.h"

#include <cstdint>

namespace tulvo::HistoryRetentionSetting {

inline void apply(SettingsService& settings, std::int64_t historyLimit, std::int64_t retentionDays)
{
    if (settings.current<HistorySettings>().limit != historyLimit)
        settings.set(&HistorySettings::limit, historyLimit);
    if (settings.current<HistorySettings>().retentionDays != retentionDays)
        settings.set(&HistorySettings::retentionDays, retentionDays);
}

} // namespace tulvo::HistoryRetentionSetting
