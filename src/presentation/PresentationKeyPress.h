#pragma once

// One key press as presentation mode's shortcuts read it: the key's code (the key-code vocabulary of
// SyntheticEvents.h), the modifier flags held (KeyFlags, plus Caps Lock, the numeric pad and the
// function keys where the source knows them) and the characters the key types ignoring every
// modifier but Shift ("}" for Shift and "]").

#include <QString>
#include <Qt>

#include <cstdint>

namespace tulvo {

struct PresentationKeyPress {
    // Flags beside KeyFlags' four modifiers.
    static constexpr std::uint64_t kCapsLock = 0x10000;
    static constexpr std::uint64_t kNumericPad = 0x200000;
    static constexpr std::uint64_t kFunction = 0x800000;
    // The part of the flags that names modifiers, as opposed to device-specific bits.
    static constexpr std::uint64_t kDeviceIndependentMask = 0xFFFF0000;

    std::uint16_t keyCode = 0;
    std::uint64_t flags = 0;
    QString characters;

    // The press of `keyCode` with `flags` on a US layout: the characters of the letter, digit and
    // punctuation keys (Shift giving the shifted character); none for the other keys.
    static PresentationKeyPress fromKeyCode(std::uint16_t keyCode, std::uint64_t flags);
    // The press of a Qt key (as a surface's key event gives it) with its modifiers: Ctrl is the
    // command flag, Alt the option flag, Super the control flag; a key outside the table above, the
    // escape, tab, delete, return and arrow keys gives key code 0 and no characters.
    static PresentationKeyPress fromQtKey(int key, Qt::KeyboardModifiers modifiers);

    bool operator==(const PresentationKeyPress&) const = default;
};

} // namespace tulvo
