#pragma once

// How many clips, and how old, the history keeps, as another part of the program sets them (a
// retention policy synced from another computer). The history's settings group is the history's own:
// it is written here, each changed field as a change of its own, and nothing when neither differs.
// Inline, so that an area setting it links nothing else of the history.
//
// Main thread.

#include "settings/SettingsService.h"

#include <cstdint>

namespace tulvo::HistoryRetentionSetting {

inline void apply(SettingsService& settings, std::int64_t historyLimit, std::int64_t retentionDays)
{
    if (settings.current().historyLimit != historyLimit)
        settings.update(SettingsGroup::history,
                        [historyLimit](AppSettings& current) { current.historyLimit = historyLimit; });
    if (settings.current().retentionDays != retentionDays)
        settings.update(SettingsGroup::history,
                        [retentionDays](AppSettings& current) { current.retentionDays = retentionDays; });
}

} // namespace tulvo::HistoryRetentionSetting
