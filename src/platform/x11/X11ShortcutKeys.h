#pragma once

// The key code a key event of this program stands for in a shortcut being recorded: the key the
// event came from (its X keycode), read from the keyboard's mapping as the server has it now, by the
// symbol it gives without Shift in the event's group (KeyCodeTable.h). A key pressed with Shift
// gives another symbol ("%" for 5 on a US layout), which is not the key the shortcut grabs.
//
// Asks on the program's own X connection, one round trip for the one key; main thread.

#include <cstdint>
#include <optional>

namespace tulvo::x11_shortcut_keys {

// None without an X connection and for keys the key code table lacks. `state` is the event's X state
// (its modifier bits and the XKB group in bits 13 and 14).
std::optional<std::uint16_t> keyCodeOfKeyEvent(std::uint32_t x11KeyCode, std::uint32_t state);

} // namespace tulvo::x11_shortcut_keys
