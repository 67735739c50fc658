#include "platform/x11/X11WindowDesktops.h"

#include "platform/x11/X11Connection.h"

#include <xcb/xcb.h>

#include <cstring>

namespace tulvo::X11WindowDesktops {

namespace {

// The workspace number EWMH reserves for "every workspace".
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

} // namespace

void showOnAllDesktops(X11Connection& connection, std::uint32_t window)
{
    if (window == 0) return;
    xcb_connection_t* xcb = connection.get();
    const std::uint32_t desktopAtom = connection.atom(QStringLiteral("_NET_WM_DESKTOP"));
    if (desktopAtom == 0) return;
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, window, desktopAtom, XCB_ATOM_CARDINAL, 32, 1,
                        &kAllDesktops);
    xcb_client_message_event_t message;
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = desktopAtom;
    message.data.data32[0] = kAllDesktops;
    message.data.data32[1] = 1; // from an application
    xcb_send_event(xcb, 0, connection.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(xcb);
}

} // namespace tulvo::X11WindowDesktops
