#pragma once

// How the capture coordinator starts a scrolling capture: the region the user picked (and the
// window, when a window was picked) goes to the scrolling-capture session, which streams the region,
// stitches what scrolls through it into one tall (or wide) picture, and answers once with the
// outcome. Declared here so that the capture coordinator needs nothing of the area that answers it.
//
// Rectangles are in the desktop's logical pixels (root window space, y down). Main thread only.

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <optional>

namespace tulvo {

// How a scrolling capture ended.
struct ScrollCaptureOutcome {
    // Why a session ended by itself without a picture.
    enum class Problem {
        // The region's frames could not be streamed (the display cannot be read there).
        streamFailed,
    };

    // The stitched picture as PNG; none when nothing was stitched, on a cancel and on a problem.
    std::optional<QByteArray> png;
    // Device pixels per logical pixel of the captured region.
    double scale = 2;
    // The user cancelled.
    bool canceled = false;
    std::optional<Problem> problem;

    bool operator==(const ScrollCaptureOutcome&) const = default;
};

class ScrollCaptureStarting {
public:
    using ResultHandler = std::function<void(const ScrollCaptureOutcome& outcome)>;

    virtual ~ScrollCaptureStarting() = default;

    // Starts a session over `region`; `onResult` is called exactly once, on the main thread, when it
    // ends (at once when the region cannot be streamed). False while a session runs: the new one is
    // refused and `onResult` is never called. `seen` is what the user saw in the region when picking
    // it (the overlay's still picture of it, in device pixels; null when there is none): the session
    // starts from it, since a window uncovered by the overlay may take a while to paint again.
    virtual bool start(const QRectF& region, std::optional<std::uint32_t> windowID, const QImage& seen,
                       ResultHandler onResult) = 0;
    // Whether this desktop runs scrolling captures at all; where it does not, screen capture offers
    // none (no mode key, no tray row) and starts none.
    virtual bool isOffered() const { return true; }

protected:
    ScrollCaptureStarting() = default;
    ScrollCaptureStarting(const ScrollCaptureStarting&) = default;
    ScrollCaptureStarting& operator=(const ScrollCaptureStarting&) = default;
};

} // namespace tulvo
