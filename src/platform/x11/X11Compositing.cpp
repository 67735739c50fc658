#include "platform/x11/X11Compositing.h"

#include "platform/x11/X11Connection.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tulvo::X11Compositing {

namespace {

// The number of the screen whose root window is `root`; 0 when none is.
int screenNumber(xcb_connection_t* xcb, std::uint32_t root)
{
    int number = 0;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(xcb)); it.rem;
         xcb_screen_next(&it), ++number)
        if (it.data->root == root) return number;
    return 0;
}

} // namespace

bool managerRunning(X11Connection& connection)
{
    xcb_connection_t* xcb = connection.get();
    if (!xcb || connection.hasError()) return false;
    const QString name = QStringLiteral("_NET_WM_CM_S%1").arg(screenNumber(xcb, connection.root()));
    const std::uint32_t selection = connection.atom(name);
    if (selection == XCB_ATOM_NONE) return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(xcb, xcb_get_selection_owner(xcb, selection), nullptr), &std::free);
    return reply && reply->owner != XCB_WINDOW_NONE;
}

} // namespace tulvo::X11Compositing
