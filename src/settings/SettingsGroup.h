#pragma once

// The groups of the settings record: one per area that follows settings. Each field of the record
// belongs to exactly one group (SettingsStore::fields() says which); an area writes only its own
// group and hears of changes to the groups it subscribes to.

#include "core/NameTable.h"

namespace tulvo {

enum class SettingsGroup {
    // The interface language.
    language,
    // The panel's display, placement, sizes, categories and list behaviour.
    panel,
    // The look every window shares: light, dark or the desktop's, and the accent colour.
    appearance,
    // Screenshots, the capture card and presentation.
    screenCapture,
    // What the selection overlay remembers between sessions: the loupe's zoom, the last region and
    // whether the hint panel is hidden.
    overlay,
    // The annotation editor's remembered styles and recent colours.
    editor,
    // Where captures are saved and whether moving one to the trash asks first.
    captureFiles,
};

inline constexpr auto kSettingsGroupNames = makeNameTable<SettingsGroup>({
    {SettingsGroup::language, u"language"},
    {SettingsGroup::panel, u"panel"},
    {SettingsGroup::appearance, u"appearance"},
    {SettingsGroup::screenCapture, u"screenCapture"},
    {SettingsGroup::overlay, u"overlay"},
    {SettingsGroup::editor, u"editor"},
    {SettingsGroup::captureFiles, u"captureFiles"},
});
constexpr const auto& nameTable(std::type_identity<SettingsGroup>)
{
    return kSettingsGroupNames;
}

} // namespace tulvo
