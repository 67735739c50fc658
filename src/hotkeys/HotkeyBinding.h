#pragma once

// What a stored global shortcut means and how people see it: validity, the label in the desktop's
// key names ("Ctrl+Shift+V"), the menu shortcut, and the binding a key press records.
//
// Modifiers keep the stored mask (see GlobalHotkeyBinding); labels name them as Linux desktops do,
// in Qt's order: Ctrl (Command), Alt (Option), Shift, Super (Control).

#include "settings/SettingsChoices.h"

#include <QKeySequence>
#include <QString>

#include <cstdint>
#include <optional>

namespace tulvo {

class Localizer;

namespace hotkey_binding {

// Command, Option or Control.
inline constexpr std::uint32_t kRequiredModifiers =
    GlobalHotkeyBinding::kCommand | GlobalHotkeyBinding::kOption | GlobalHotkeyBinding::kControl;
// Every modifier a binding may carry.
inline constexpr std::uint32_t kAllModifiers = kRequiredModifiers | GlobalHotkeyBinding::kShift;

// Holds Command, Option or Control; Shift alone is not enough.
bool isValid(const GlobalHotkeyBinding& binding);
// Whether pressing one presses the other: the same key with the same modifiers (bits beyond the four
// modifiers are not part of a grab).
bool sameKeys(const GlobalHotkeyBinding& one, const GlobalHotkeyBinding& other);

// The label of one key: letters and digits as they are, "Return", "Tab", "Space", "Esc", and
// "Key" + the code for the keys without a name.
QString keyLabel(std::uint32_t keyCode);
// The modifiers' names, then the key, joined by "+": "Ctrl+Shift+V", "Alt+Super+Space".
QString displayName(std::uint32_t keyCode, std::uint32_t modifiers);
QString displayName(const GlobalHotkeyBinding& binding);
// "hotkey.notSet" for no binding.
QString notSetLabel(const Localizer& texts);
QString settingsDisplayName(const std::optional<GlobalHotkeyBinding>& binding, const Localizer& texts);

// The one way the program writes a Qt key sequence for people, in every language: the modifiers in the
// order of displayName() with the Linux names (Ctrl, Alt, Shift, Super), then Qt's portable (English)
// name of the key; combinations of a sequence joined by ", ". Qt's native text would name the Super key
// "Meta" and follow its catalogs ("Umschalt"). Empty for an empty sequence.
QString keySequenceLabel(const QKeySequence& keys);

// The modifier mask of key-event flags (KeyFlags); other flags are dropped.
std::uint32_t modifiersFromFlags(std::uint64_t flags);
// The reverse: the KeyFlags of a mask.
std::uint64_t flagsFromModifiers(std::uint32_t modifiers);

// The character a menu shows for the key (lower-case letter, digit, return, tab, blank, escape);
// empty for a key without one.
QString menuKeyEquivalent(const GlobalHotkeyBinding& binding);
// The binding as a menu shortcut; empty when the key has no menu character.
QKeySequence menuKeySequence(const GlobalHotkeyBinding& binding);

// Whether the key code is one of the modifier keys (54 to 63).
bool isModifierKeyCode(std::uint32_t keyCode);
// The binding a key press records: none without Command, Option or Control, or for a modifier key.
std::optional<GlobalHotkeyBinding> bindingForKeyDown(std::uint32_t keyCode, std::uint64_t flags);

// A label spaced for display: a thin space (U+2009) between neighbouring characters unless one of
// them is whitespace or both are plain (ASCII letters and digits, "-", "/", "–", "+", "(" and ")").
QString spaced(const QString& label);

} // namespace hotkey_binding

} // namespace tulvo
