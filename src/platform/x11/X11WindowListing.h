#pragma once

// The window list on X11, from what the window manager publishes (EWMH) and the root window's
// children: the managed windows in the stacking order of _NET_CLIENT_LIST_STACKING, and the mapped
// override-redirect windows (menus, pop-ups, tooltips) that no window manager sees. Each window's
// level comes from its type and state: desktop, normal, "keep above" (floating), dock, and menus and
// pop-ups. Bounds are the window manager's frame (the top-level ancestor of the window), so the title
// bar belongs to the window. Minimised and unmapped windows (also those on other desktops) are left
// out. The owner is _NET_WM_PID, else the local client's process as the X Resource extension tells.
//
// Only requests with replies on the shared connection, so it is safe from any thread.

#include "platform/WindowListing.h"

#include <functional>
#include <memory>

namespace tulvo {

class X11Connection;

class X11WindowListing final : public WindowListing {
public:
    // `scale`: device pixels per logical pixel (Qt's device pixel ratio of the screens); bounds are
    // divided by it.
    explicit X11WindowListing(std::shared_ptr<X11Connection> connection, double scale = 1.0);
    // The scale as `scale` tells it at each listing, for displays whose scale changes while the
    // list is kept; `scale` is called on the listing's thread.
    X11WindowListing(std::shared_ptr<X11Connection> connection, std::function<double()> scale);

    WindowList onScreenWindows() override;

private:
    std::shared_ptr<X11Connection> m_connection;
    std::function<double()> m_scale;
};

} // namespace tulvo
