#pragma once

// Scroll-wheel events on X11, on the shared connection (it reads no events).
//
// Into the input stream: XTEST presses and releases wheel button 4 (up) or 5 (down) once per line,
// where the pointer is; the caller keeps the pointer inside the region it scrolls (XTEST cannot put
// a wheel event anywhere else).
//
// To one process: the process's frontmost window under the point (from the window list, so the same
// windows count as there) gets, in its innermost child at the point, a press and a release of the
// wheel button per line through SendEvent, propagating up to the first window that listens for
// buttons, as the server does with real ones. Many toolkits ignore events sent this way; automatic
// scrolling notices that nothing moved and falls back to the input stream.
//
// Used on the main thread.

#include "platform/ScrollWheelPosting.h"

#include <memory>

namespace tulvo {

class WindowListing;
class X11Connection;

class X11ScrollWheelPoster final : public ScrollWheelPosting {
public:
    // `scale`: device pixels per logical pixel; points are multiplied by it. `windows` lists the
    // windows on `connection`'s display.
    X11ScrollWheelPoster(std::shared_ptr<X11Connection> connection, std::shared_ptr<WindowListing> windows,
                         double scale = 1.0);

    // Whether the server offers XTEST.
    bool canPost() override;
    void warpPointer(QPoint point) override;
    void postWheel(int wheelDelta, QPoint point, std::optional<std::int32_t> process) override;

    // The innermost window of `process`'s frontmost window under `point` (logical pixels), the one a
    // sent wheel event goes to; none when the process has no window there.
    std::optional<std::uint32_t> targetWindow(std::int32_t process, QPoint point);

private:
    std::shared_ptr<X11Connection> m_connection;
    std::shared_ptr<WindowListing> m_windows;
    double m_scale;
};

} // namespace tulvo
