#pragma once

// The one translation between the key vocabulary that stored bindings and posted events use (key
// codes and modifier flags of SyntheticEvents.h) and X11's keysyms and modifier masks.
//
// Key codes name physical keys of the ANSI layout; here each stands for the keysym that key gives
// without modifiers on a US keyboard (9 is "v"). Modifiers follow the desktop's usual mapping:
// Command is Ctrl, Control is Super, Option is Alt, Shift is Shift.

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tulvo::key_code_table {

// The keysym of a key code; none for a code the table does not know.
std::optional<std::uint32_t> keysymForKeyCode(std::uint16_t keyCode);
// The key code of a keysym. Letters match in either case; none for keysyms outside the table.
std::optional<std::uint16_t> keyCodeForKeysym(std::uint32_t keysym);

// The key code a key stands for in a shortcut, from the keysyms the core keyboard mapping lists for
// it (two shift levels per group, group after group): the keysym it gives without Shift in `group`,
// whatever Shift or other modifiers are held; where that keysym has no key code (French keys give
// their digits only with Shift), the one it gives with Shift; where the group gives neither (a
// Cyrillic layout beside a Latin one), the same of the first group. The global shortcuts grab a key
// code on the keys whose first group gives it.
std::optional<std::uint16_t> shortcutKeyCodeForKeysyms(std::span<const std::uint32_t> keysyms,
                                                       unsigned group);

// X modifier mask bits (Shift, Control, Mod1 = Alt, Mod4 = Super).
inline constexpr std::uint16_t xShiftMask = 1 << 0;
inline constexpr std::uint16_t xControlMask = 1 << 2;
inline constexpr std::uint16_t xMod1Mask = 1 << 3;
inline constexpr std::uint16_t xMod4Mask = 1 << 6;

std::uint16_t xModifierMaskForFlags(std::uint64_t flags);
std::uint64_t flagsForXModifierMask(std::uint16_t mask);

// The modifier keys to hold for `flags`, each as its left and right keysym, in press order
// (Ctrl, Super, Alt, Shift).
struct ModifierKey {
    std::uint64_t flag = 0;
    std::uint32_t leftKeysym = 0;
    std::uint32_t rightKeysym = 0;
};
std::vector<ModifierKey> modifierKeysForFlags(std::uint64_t flags);

// Whether the keysym belongs to a modifier key (Shift, Ctrl, Alt, Super, Caps Lock, the level and
// group shifts), which types nothing by itself.
bool isModifierKeysym(std::uint32_t keysym);

// The keysym that types `codePoint`: the Latin-1 keysym for printable Latin-1, Return, Tab and
// BackSpace for their control characters, else the Unicode keysym (0x01000000 + code point). None
// for other control characters, surrogates and values beyond Unicode.
std::optional<std::uint32_t> keysymForCharacter(char32_t codePoint);

} // namespace tulvo::key_code_table
