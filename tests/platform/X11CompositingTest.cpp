#include "platform/x11/X11Compositing.h"
#include "platform/x11/X11Connection.h"

#include "fakes/XvfbSession.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace tulvo::x11_compositing_test {

// Another client of the display that claims to be a compositing manager while it holds the
// selection of screen 0, as a compositor does.
class ClaimingClient {
public:
    ClaimingClient() : m_conn(xcb_connect(nullptr, nullptr))
    {
        const char* name = "_NET_WM_CM_S0";
        auto* reply = xcb_intern_atom_reply(
            m_conn, xcb_intern_atom(m_conn, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        m_selection = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        m_window = xcb_generate_id(m_conn);
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    ~ClaimingClient() { xcb_disconnect(m_conn); }
    ClaimingClient(const ClaimingClient&) = delete;
    ClaimingClient& operator=(const ClaimingClient&) = delete;

    void claim(bool held)
    {
        xcb_set_selection_owner(m_conn, held ? m_window : xcb_window_t(XCB_WINDOW_NONE), m_selection,
                                XCB_CURRENT_TIME);
        // A round trip, so the server has done it before the check.
        std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
    }

private:
    xcb_connection_t* m_conn;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_window_t m_window = 0;
};

TEST(X11Compositing, FollowsTheOwnerOfTheScreensCompositorSelection)
{
    auto started = XvfbSession::start();
    ASSERT_TRUE(started) << started.error().toStdString();
    auto opened = X11Connection::open((*started)->display());
    ASSERT_TRUE(opened) << opened.error().description().toStdString();
    X11Connection& display = **opened;

    // Xvfb with openbox alone composites nothing.
    EXPECT_FALSE(X11Compositing::managerRunning(display));
    {
        ClaimingClient compositor;
        compositor.claim(true);
        EXPECT_TRUE(X11Compositing::managerRunning(display));
        compositor.claim(false);
        EXPECT_FALSE(X11Compositing::managerRunning(display));
        compositor.claim(true);
    }
    // A compositor that quits gives the selection up with its windows.
    EXPECT_FALSE(X11Compositing::managerRunning(display));
    // A display that went away is not composited.
    started->reset();
    EXPECT_FALSE(X11Compositing::managerRunning(display));
}

} // namespace tulvo::x11_compositing_test
