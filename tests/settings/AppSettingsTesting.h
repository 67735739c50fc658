#pragma once

// Test help for settings records: the names of the fields in which two records differ, so that a
// failed comparison says where. The fields are those of the settings store's table.

#include "settings/AppSettings.h"
#include "settings/SettingsStore.h"

#include <string>
#include <vector>

namespace tulvo::testing {

inline const std::vector<std::string> kNoDifferences;

// A difference in a field that the store's table lacks still shows, under this name.
inline constexpr auto kFieldOutsideTheTable = "(a field outside the settings store's table)";

inline std::vector<std::string> differingFields(const AppSettings& a, const AppSettings& b)
{
    std::vector<std::string> names;
    for (const SettingsStore::Field& field : SettingsStore::fields())
        if (!field.equal(a, b)) names.emplace_back(field.name);
    if (names.empty() && !(a == b)) names.emplace_back(kFieldOutsideTheTable);
    return names;
}

} // namespace tulvo::testing
