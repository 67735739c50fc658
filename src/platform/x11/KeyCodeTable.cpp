#include "platform/x11/KeyCodeTable.h"

#include "platform/SyntheticEvents.h"

#include <array>
#include <utility>

namespace tulvo::key_code_table {

namespace key_code_table_detail {

// Keysyms of the keys that are not plain characters.
constexpr std::uint32_t kReturn = 0xff0d;
constexpr std::uint32_t kTab = 0xff09;
constexpr std::uint32_t kBackSpace = 0xff08;
constexpr std::uint32_t kEscape = 0xff1b;
constexpr std::uint32_t kDelete = 0xffff;
constexpr std::uint32_t kKeypadEnter = 0xff8d;
constexpr std::uint32_t kHome = 0xff50;
constexpr std::uint32_t kLeft = 0xff51;
constexpr std::uint32_t kUp = 0xff52;
constexpr std::uint32_t kRight = 0xff53;
constexpr std::uint32_t kDown = 0xff54;
constexpr std::uint32_t kPageUp = 0xff55;
constexpr std::uint32_t kPageDown = 0xff56;
constexpr std::uint32_t kEnd = 0xff57;
constexpr std::uint32_t kF1 = 0xffbe;

constexpr std::uint32_t kUnicodeKeysymBase = 0x01000000;

struct Entry {
    std::uint16_t keyCode;
    std::uint32_t keysym;
};

// Letters and punctuation by the key they sit on in the ANSI layout, then the named keys.
constexpr auto kTable = std::to_array<Entry>({
    {0, 'a'},
    {1, 's'},
    {2, 'd'},
    {3, 'f'},
    {4, 'h'},
    {5, 'g'},
    {6, 'z'},
    {7, 'x'},
    {8, 'c'},
    {KeyCodes::v, 'v'},
    {11, 'b'},
    {12, 'q'},
    {13, 'w'},
    {14, 'e'},
    {15, 'r'},
    {16, 'y'},
    {17, 't'},
    {18, '1'},
    {19, '2'},
    {20, '3'},
    {21, '4'},
    {22, '6'},
    {23, '5'},
    {24, '='},
    {25, '9'},
    {26, '7'},
    {27, '-'},
    {28, '8'},
    {29, '0'},
    {30, ']'},
    {31, 'o'},
    {32, 'u'},
    {33, '['},
    {34, 'i'},
    {35, 'p'},
    {37, 'l'},
    {38, 'j'},
    {39, '\''},
    {40, 'k'},
    {41, ';'},
    {42, '\\'},
    {43, ','},
    {44, '/'},
    {45, 'n'},
    {46, 'm'},
    {47, '.'},
    {50, '`'},
    {KeyCodes::returnKey, kReturn},
    {KeyCodes::tab, kTab},
    {KeyCodes::space, ' '},
    {KeyCodes::deleteBackward, kBackSpace},
    {KeyCodes::escape, kEscape},
    {KeyCodes::keypadEnter, kKeypadEnter},
    {KeyCodes::home, kHome},
    {KeyCodes::pageUp, kPageUp},
    {117, kDelete},
    {KeyCodes::end, kEnd},
    {KeyCodes::pageDown, kPageDown},
    {KeyCodes::leftArrow, kLeft},
    {KeyCodes::rightArrow, kRight},
    {KeyCodes::downArrow, kDown},
    {KeyCodes::upArrow, kUp},
    {122, kF1},
    {120, kF1 + 1},
    {99, kF1 + 2},
    {118, kF1 + 3},
    {96, kF1 + 4},
    {97, kF1 + 5},
    {98, kF1 + 6},
    {100, kF1 + 7},
    {101, kF1 + 8},
    {109, kF1 + 9},
    {103, kF1 + 10},
    {111, kF1 + 11},
});

constexpr auto kModifierKeys = std::to_array<ModifierKey>({
    {KeyFlags::command, 0xffe3, 0xffe4}, // Control_L, Control_R
    {KeyFlags::control, 0xffeb, 0xffec}, // Super_L, Super_R
    {KeyFlags::option, 0xffe9, 0xffea},  // Alt_L, Alt_R
    {KeyFlags::shift, 0xffe1, 0xffe2},   // Shift_L, Shift_R
});

constexpr auto kFlagMasks = std::to_array<std::pair<std::uint64_t, std::uint16_t>>({
    {KeyFlags::shift, xShiftMask},
    {KeyFlags::command, xControlMask},
    {KeyFlags::option, xMod1Mask},
    {KeyFlags::control, xMod4Mask},
});

} // namespace key_code_table_detail

std::optional<std::uint32_t> keysymForKeyCode(std::uint16_t keyCode)
{
    for (const auto& entry : key_code_table_detail::kTable)
        if (entry.keyCode == keyCode) return entry.keysym;
    return std::nullopt;
}

std::optional<std::uint16_t> keyCodeForKeysym(std::uint32_t keysym)
{
    // Shifted letters come from the same key.
    if (keysym >= 'A' && keysym <= 'Z') keysym += 'a' - 'A';
    for (const auto& entry : key_code_table_detail::kTable)
        if (entry.keysym == keysym) return entry.keyCode;
    return std::nullopt;
}

std::optional<std::uint16_t> shortcutKeyCodeForKeysyms(std::span<const std::uint32_t> keysyms, unsigned group)
{
    constexpr std::uint32_t kNoSymbol = 0;
    // The key code of level `level` of the group starting at `first`; none for no symbol there.
    const auto at = [&](std::size_t first, std::size_t level) -> std::optional<std::uint16_t> {
        if (first + level >= keysyms.size() || keysyms[first + level] == kNoSymbol) return std::nullopt;
        return keyCodeForKeysym(keysyms[first + level]);
    };
    const std::size_t first = std::size_t(group) * 2;
    if (const auto code = at(first, 0)) return code;
    if (const auto code = at(first, 1)) return code;
    // A group whose symbols have no key code (a Cyrillic or Greek layout beside a Latin one), or one
    // the key lists nothing for: the key as the first group names it, which is how it is grabbed.
    if (first == 0) return std::nullopt;
    if (const auto code = at(0, 0)) return code;
    return at(0, 1);
}

std::uint16_t xModifierMaskForFlags(std::uint64_t flags)
{
    std::uint16_t mask = 0;
    for (const auto& [flag, bit] : key_code_table_detail::kFlagMasks)
        if (flags & flag) mask |= bit;
    return mask;
}

std::uint64_t flagsForXModifierMask(std::uint16_t mask)
{
    std::uint64_t flags = 0;
    for (const auto& [flag, bit] : key_code_table_detail::kFlagMasks)
        if (mask & bit) flags |= flag;
    return flags;
}

std::vector<ModifierKey> modifierKeysForFlags(std::uint64_t flags)
{
    std::vector<ModifierKey> keys;
    for (const auto& key : key_code_table_detail::kModifierKeys)
        if (flags & key.flag) keys.push_back(key);
    return keys;
}

bool isModifierKeysym(std::uint32_t keysym)
{
    // Shift_L .. Hyper_R (Caps and Shift Lock included), Mode_switch, Num_Lock, and the ISO level
    // and group shifts and locks.
    return (keysym >= 0xffe1 && keysym <= 0xffee) || keysym == 0xff7e || keysym == 0xff7f ||
           (keysym >= 0xfe01 && keysym <= 0xfe13);
}

std::optional<std::uint32_t> keysymForCharacter(char32_t codePoint)
{
    using namespace key_code_table_detail;
    switch (codePoint) {
    case U'\n':
    case U'\r': return kReturn;
    case U'\t': return kTab;
    case U'\b': return kBackSpace;
    default: break;
    }
    if (codePoint < 0x20 || (codePoint >= 0x7f && codePoint < 0xa0)) return std::nullopt;
    if ((codePoint >= 0xd800 && codePoint <= 0xdfff) || codePoint > 0x10ffff) return std::nullopt;
    if (codePoint <= 0xff) return std::uint32_t(codePoint);
    return kUnicodeKeysymBase + std::uint32_t(codePoint);
}

} // namespace tulvo::key_code_table
