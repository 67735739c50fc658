#pragma once

// The picture of one window alone, as if nothing covered it, taken for the window picker of a
// screenshot: pixels of the window with its frame, at the display's full density.

#include <QImage>

#include <cstdint>
#include <optional>

namespace tulvo {

// Any thread; calls from several threads at once are allowed.
class WindowImageCapturing {
public:
    virtual ~WindowImageCapturing() = default;

    // Nothing when the window is gone, not on screen or the desktop cannot give its picture (the
    // caller then cuts it out of the frozen screen).
    virtual std::optional<QImage> captureWindow(std::uint32_t windowID) = 0;

protected:
    WindowImageCapturing() = default;
    WindowImageCapturing(const WindowImageCapturing&) = default;
    WindowImageCapturing& operator=(const WindowImageCapturing&) = default;
};

} // namespace tulvo
