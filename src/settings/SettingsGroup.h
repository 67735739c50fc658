#pragma once

// The groups of the settings record: one per area that follows settings. Each field of the record
// belongs to exactly one group (SettingsStore::fields() says which); an area writes only its own
// group and hears of changes to the groups it subscribes to.

#include "core/NameTable.h"

namespace tulvo {

enum class SettingsGroup {
    // Starting at login and opening the panel at start.
    general,
    // The interface language.
    language,
    // What clipboard capture records: the pause and the application filter.
    capture,
    // How many clips, and how old, the history keeps.
    history,
    ocr,
    textExpansion,
    // Every global shortcut and the double-tap modifiers.
    hotkeys,
    // The panel's display, placement, sizes, categories and list behaviour.
    panel,
    // The look every window shares: light, dark or the desktop's, and the accent colour.
    appearance,
    pasteQueue,
    sync,
    // The sound played after a copy.
    sound,
    // Screenshots, the capture card, recording, the camera, audio recording and presentation.
    screenCapture,
    // Automatic translation of copied text.
    translation,
    // The shared kit's own choices: when lists show their scroll bars and whether video previews
    // start muted.
    interface,
    // What the settings window remembers of itself: its frame and the snippet folder column's width.
    settingsWindow,
    // Sync's own record of the categories it published; written by sync alone and followed by none.
    syncPublished,
};

inline constexpr auto kSettingsGroupNames = makeNameTable<SettingsGroup>({
    {SettingsGroup::general, u"general"},
    {SettingsGroup::language, u"language"},
    {SettingsGroup::capture, u"capture"},
    {SettingsGroup::history, u"history"},
    {SettingsGroup::ocr, u"ocr"},
    {SettingsGroup::textExpansion, u"textExpansion"},
    {SettingsGroup::hotkeys, u"hotkeys"},
    {SettingsGroup::panel, u"panel"},
    {SettingsGroup::appearance, u"appearance"},
    {SettingsGroup::pasteQueue, u"pasteQueue"},
    {SettingsGroup::sync, u"sync"},
    {SettingsGroup::sound, u"sound"},
    {SettingsGroup::screenCapture, u"screenCapture"},
    {SettingsGroup::translation, u"translation"},
    {SettingsGroup::interface, u"interface"},
    {SettingsGroup::settingsWindow, u"settingsWindow"},
    {SettingsGroup::syncPublished, u"syncPublished"},
});
constexpr const auto& nameTable(std::type_identity<SettingsGroup>)
{
    return kSettingsGroupNames;
}

} // namespace tulvo
