#pragma once

// Test help for settings records: the names of the fields in which two records differ, so that a
// failed comparison says where (the fields are those of the settings store's table), and a record
// in which every field differs from its default.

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

// Every field changed from its default to another valid value that a save and load keep as it is.
inline AppSettings changedRecord()
{
    AppSettings s = AppSettings::defaults();
    s.panelDisplayMode = PanelDisplayMode::topBar;
    s.barHeight = 400;
    s.openWindowPosition = OpenWindowPosition::nearMouse;
    s.windowOriginX = 12.5;
    s.windowOriginY = -30;
    s.returnToTopAfterPaste = false;
    s.windowWidth = 5000; // not clamped
    s.windowHeight = 100;
    s.listWidth = 280.5;
    s.categories = {
        *FilterCategory::builtinDefault(FilterCategory::BuiltinID::snippets),
        *FilterCategory::builtinDefault(FilterCategory::BuiltinID::all),
        FilterCategory::newCustom(u"Work"_qs, u"briefcase"_qs, u"#FF0000"_qs, CategoryRule::matchAll())};
    s.previewVisible = false;
    s.resetSearchOnPanelHide = false;
    return s;
}

} // namespace tulvo::testing
