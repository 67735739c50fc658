#pragma once

// Whether another client of the display could take the keyboard or the pointer now, as any program
// may: the tests of the sessions that grab the input check it is given back. A grab that succeeds is
// given back at once.

#include <xcb/xcb.h>

#include <cstdlib>

namespace tulvo {

inline bool x11KeyboardIsFree(xcb_connection_t* connection, xcb_window_t root)
{
    xcb_grab_keyboard_reply_t* grab = xcb_grab_keyboard_reply(
        connection,
        xcb_grab_keyboard(connection, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    const bool taken = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(grab);
    if (taken) xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
    xcb_flush(connection);
    return taken;
}

inline bool x11PointerIsFree(xcb_connection_t* connection, xcb_window_t root)
{
    xcb_grab_pointer_reply_t* grab =
        xcb_grab_pointer_reply(connection,
                               xcb_grab_pointer(connection, 0, root, 0, XCB_GRAB_MODE_ASYNC,
                                                XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                               nullptr);
    const bool taken = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(grab);
    if (taken) xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    xcb_flush(connection);
    return taken;
}

} // namespace tulvo
