#pragma once

// Whether a compositing manager runs on the display. Only then does a window with an alpha channel
// show what lies behind it; without one the X server shows the window's pixels as they are, so a
// half-transparent colour comes out darkened instead of see-through.

#include <cstdint>

namespace tulvo {

class X11Connection;

namespace X11Compositing {

// A compositing manager owns the selection _NET_WM_CM_S<screen> of the connection's screen while it
// runs (EWMH). One round trip; false when the server does not answer.
bool managerRunning(X11Connection& connection);

} // namespace X11Compositing

} // namespace tulvo
