#pragma once

// The groups of the settings record: one per area that follows settings. Each field of the record
// belongs to exactly one group (SettingsStore::fields() says which); an area writes only its own
// group and hears of changes to the groups it subscribes to.

#include "core/NameTable.h"

namespace tulvo {

enum class SettingsGroup {
    textExpansion,
    // Every global shortcut and the double-tap modifiers.
    hotkeys,
    // The panel's display, placement, sizes, categories and list behaviour.
    panel,
    pasteQueue,
    sync,
    // Screenshots, the capture card, recording, the camera, audio recording and presentation.
    screenCapture,
    // Automatic translation of copied text.
    translation,
    // What the selection overlay remembers between sessions: the loupe's zoom, the last region and
    // whether the hint panel is hidden.
    overlay,
    // The annotation editor's remembered styles and recent colours.
    editor,
    // Where captures are saved and whether moving one to the trash asks first.
    captureFiles,
    // Sync's own record of the categories it published; written by sync alone and followed by none.
    syncPublished,
};

inline constexpr auto kSettingsGroupNames = makeNameTable<SettingsGroup>({
    {SettingsGroup::textExpansion, u"textExpansion"},
    {SettingsGroup::hotkeys, u"hotkeys"},
    {SettingsGroup::panel, u"panel"},
    {SettingsGroup::pasteQueue, u"pasteQueue"},
    {SettingsGroup::sync, u"sync"},
    {SettingsGroup::screenCapture, u"screenCapture"},
    {SettingsGroup::translation, u"translation"},
    {SettingsGroup::overlay, u"overlay"},
    {SettingsGroup::editor, u"editor"},
    {SettingsGroup::captureFiles, u"captureFiles"},
    {SettingsGroup::syncPublished, u"syncPublished"},
});
constexpr const auto& nameTable(std::type_identity<SettingsGroup>)
{
    return kSettingsGroupNames;
}

} // namespace tulvo
