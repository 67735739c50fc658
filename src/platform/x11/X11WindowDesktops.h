#pragma once

// Which workspaces a window of this program shows on, through the window manager (EWMH).

#include <cstdint>

namespace tulvo {

class X11Connection;

namespace X11WindowDesktops {

// Asks for `window` on every workspace: the window's _NET_WM_DESKTOP is set to "all" (what a window
// manager reads when the window is mapped) and, for a window already mapped, the window manager is
// asked to move it there. Returns at once.
void showOnAllDesktops(X11Connection& connection, std::uint32_t window);

} // namespace X11WindowDesktops

} // namespace tulvo
