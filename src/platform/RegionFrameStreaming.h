#pragma once

// A live stream of the pixels of one rectangle of the desktop, as a scrolling capture watches the
// region the user picked. The Linux layer reads the region from the X server on a thread of its own;
// tests feed frames by hand.
//
// Coordinates: the rectangle is in device pixels of the desktop (the root window on X11: origin at
// its top-left corner, y down), as CaptureScreen::pixelFrame gives them. Nothing here flips y.

#include <QRect>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <vector>

namespace tulvo {

// One frame of the region: 8-bit BGRA pixels (blue first in memory), alpha always 255, rows
// `bytesPerRow` apart.
struct RegionFrame {
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;
    std::vector<std::uint8_t> pixels;
    // When the frame was read, in seconds on a monotonic clock (the same clock for every frame of a
    // stream; only differences between frames mean anything).
    double timestamp = 0;
};

// A running stream. Destroying it stops it: when the destructor returns no handler runs any more
// and every resource it held (shared memory, connection, thread) is released.
class RegionFrameStream {
public:
    virtual ~RegionFrameStream() = default;

protected:
    RegionFrameStream() = default;
    RegionFrameStream(const RegionFrameStream&) = default;
    RegionFrameStream& operator=(const RegionFrameStream&) = default;
};

class RegionFrameStreaming {
public:
    // Receives each frame, on the stream's own thread, one at a time.
    using FrameHandler = std::function<void(RegionFrame frame)>;
    // Receives why a running stream ended by itself (the display went away), once, on the stream's
    // thread; no frame follows.
    using StopHandler = std::function<void(const QString& reason)>;

    virtual ~RegionFrameStreaming() = default;

    // Starts streaming `pixels` at up to `framesPerSecond` frames a second. The first frame follows
    // at once. A readable reason when the stream cannot start (no display, a rectangle outside the
    // screen, ...): then no handler is ever called.
    virtual std::expected<std::unique_ptr<RegionFrameStream>, QString>
    start(const QRect& pixels, int framesPerSecond, FrameHandler onFrame, StopHandler onStopped) = 0;

protected:
    RegionFrameStreaming() = default;
    RegionFrameStreaming(const RegionFrameStreaming&) = default;
    RegionFrameStreaming& operator=(const RegionFrameStreaming&) = default;
};

} // namespace tulvo
