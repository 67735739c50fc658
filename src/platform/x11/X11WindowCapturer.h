#pragma once

// Window pictures on X11 through the Composite extension: the window's frame (its top-level
// ancestor, so the title bar comes along) is redirected off screen for the moment of the grab, and
// the picture is read from the pixmap the server keeps for it. Under a compositing manager that
// pixmap holds the whole window even where others cover it; without one it starts out as what is on
// screen, so covered parts show what covers them. Without Composite there is no picture and the
// caller cuts the window out of the frozen screen.
//
// Only requests on the shared connection, so it is safe from any thread; a window grabbed by two
// threads at once is redirected once and given back after the last grab.

#include "platform/WindowImageCapturing.h"

#include <map>
#include <memory>
#include <mutex>

namespace tulvo {

class X11Connection;

class X11WindowCapturer final : public WindowImageCapturing {
public:
    explicit X11WindowCapturer(std::shared_ptr<X11Connection> connection);

    // Whether the display offers what window pictures need (Composite 0.2 or later).
    bool isAvailable() const { return m_available; }

    std::optional<QImage> captureWindow(std::uint32_t windowID) override;

private:
    bool redirect(std::uint32_t frame);
    void release(std::uint32_t frame);

    std::shared_ptr<X11Connection> m_connection;
    bool m_available = false;
    std::mutex m_mutex;
    // How many grabs are running on each frame this capturer redirected.
    std::map<std::uint32_t, int> m_redirected;
};

} // namespace tulvo
