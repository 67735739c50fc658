#include "platform/x11/X11ShortcutKeys.h"

#include "platform/x11/KeyCodeTable.h"
#include "platform/x11/XcbSupport.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <span>

namespace tulvo::x11_shortcut_keys {

namespace {

// The XKB group of a core event's state.
unsigned groupOf(std::uint32_t state)
{
    return (state >> 13) & 0x3;
}

} // namespace

std::optional<std::uint16_t> keyCodeOfKeyEvent(std::uint32_t x11KeyCode, std::uint32_t state)
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* conn = x11 ? x11->connection() : nullptr;
    if (!conn || xcb_connection_has_error(conn)) return std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(conn);
    if (x11KeyCode < setup->min_keycode || x11KeyCode > setup->max_keycode) return std::nullopt;
    const xcb_support::Owned<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        conn, xcb_get_keyboard_mapping(conn, xcb_keycode_t(x11KeyCode), 1), nullptr));
    if (!mapping || mapping->keysyms_per_keycode == 0) return std::nullopt;
    const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
    const std::span<const std::uint32_t> keysyms(
        xcb_get_keyboard_mapping_keysyms(mapping.get()),
        std::size_t(std::min<int>(length, mapping->keysyms_per_keycode)));
    return key_code_table::shortcutKeyCodeForKeysyms(keysyms, groupOf(state));
}

} // namespace tulvo::x11_shortcut_keys
