#include "platform/x11/X11PasswordEntryProbe.h"

#include "platform/x11/XcbSupport.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace tulvo {

X11PasswordEntryProbe::X11PasswordEntryProbe(const QString& display)
{
    const QByteArray name = display.toLocal8Bit();
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display.isEmpty() ? nullptr : name.constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int index = 0; index < screenNumber && screens.rem > 0; ++index)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = screens.data->root;
}

X11PasswordEntryProbe::~X11PasswordEntryProbe()
{
    if (m_connection) xcb_disconnect(m_connection);
}

bool X11PasswordEntryProbe::passwordMayBeTyped()
{
    if (!m_connection || xcb_connection_has_error(m_connection)) return true;
    const xcb_support::Owned<xcb_grab_keyboard_reply_t> reply(
        xcb_grab_keyboard_reply(m_connection,
                                xcb_grab_keyboard(m_connection, 1, m_root, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr));
    if (!reply) return true;
    if (reply->status == XCB_GRAB_STATUS_SUCCESS) {
        // Let go and wait until the server has: a passphrase prompt that grabs the keyboard right
        // after this must not find it held by us.
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
        std::free(event);
    return reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED || reply->status == XCB_GRAB_STATUS_FROZEN;
}

} // namespace tulvo
