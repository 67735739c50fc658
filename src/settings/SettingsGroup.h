#pragma once

// The groups of the settings record: one per area that follows settings. Each field of the record
// belongs to exactly one group (SettingsStore::fields() says which); an area writes only its own
// group and hears of changes to the groups it subscribes to.

#include "core/NameTable.h"

namespace tulvo {

enum class SettingsGroup {
    // The panel's display, placement, sizes, categories and list behaviour.
    panel,
};

inline constexpr auto kSettingsGroupNames = makeNameTable<SettingsGroup>({
    {SettingsGroup::panel, u"panel"},
});
constexpr const auto& nameTable(std::type_identity<SettingsGroup>)
{
    return kSettingsGroupNames;
}

} // namespace tulvo
