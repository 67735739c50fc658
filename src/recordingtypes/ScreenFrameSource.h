#pragma once

// Where a screen recording's pictures come from: the desktop layer reads a display, a part of one or
// a window at a steady frame rate on a thread of its own and hands each frame on, stamped on the one
// monotonic clock of the recording (see MediaSamples.h). Tests feed frames by hand.
//
// Coordinates: a source rectangle is in logical pixels relative to its display (origin at the
// display's top-left corner, y down); `scale` device pixels make one logical pixel.

#include "recordingtypes/MediaSamples.h"
#include "recordingtypes/RecordingError.h"

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

// What to record, as the recording's target gives it.
struct ScreenCaptureTarget {
    enum class Kind { display, window };

    Kind kind = Kind::display;
    // The display's id for a display target, the window's id for a window target.
    std::uint32_t id = 0;
    // The display the recorded area lies on (the same as `id` for a display target).
    std::uint32_t displayID = 0;
    double scale = 1.0;
    // The recorded area relative to the display; none records the whole display (display targets
    // only; a window target always has one).
    std::optional<QRectF> sourceRect;

    bool operator==(const ScreenCaptureTarget&) const = default;
};

// How the frames of a stream are made.
struct ScreenStreamConfiguration {
    // Every frame has exactly this size; even, at least 2 × 2.
    QSize outputPixels;
    int framesPerSecond = 30;
    // Draw the pointer into the frames.
    bool showsCursor = false;
    // The frames go to a reader of their colour alone (an encoder): the unused top byte of an
    // opaque frame's pixels may be left as the screen gives it, rather than 255 as
    // QImage::Format_RGB32 has it. Making it 255 writes every pixel once more, which for an 8K
    // display takes as long as reading it.
    bool colourOnly = false;
};

// A running stream. Destroying it stops it: when the destructor returns no handler runs any more
// and everything it held (connection, shared memory, thread) is released, but for what frames still
// kept elsewhere are made over (released with their last copy).
class ScreenFrameStream {
public:
    virtual ~ScreenFrameStream() = default;

    // Reads a moved area from the next frame on (relative to the same display; the frames keep
    // their size). Any thread.
    virtual void setSourceRect(const QRectF& sourceRect) = 0;
    // Reads frames at `framesPerSecond` from the next turn on (the frames keep their size; at most
    // the configuration's rate is asked for). Any thread.
    virtual void setFramesPerSecond(int framesPerSecond) = 0;

protected:
    ScreenFrameStream() = default;
    ScreenFrameStream(const ScreenFrameStream&) = default;
    ScreenFrameStream& operator=(const ScreenFrameStream&) = default;
};

class ScreenFrameSource {
public:
    // Receives each frame (BGRA, `outputPixels` in size), on the stream's own thread, one at a time;
    // a sample without a frame stands for a turn the stream could not read (see VideoSample). A
    // frame may be made over the stream's own memory, which is read into again only once every
    // copy of that frame is gone, and which outlives the stream for as long as one is kept.
    using FrameHandler = std::function<void(VideoSample sample)>;
    // Receives why a running stream ended by itself (the display went away), once, on the stream's
    // thread; no frame follows.
    using StopHandler = std::function<void(const QString& reason)>;

    virtual ~ScreenFrameSource() = default;

    // The size, in logical pixels, of what a recording of `target` covers now: the source rect, or
    // the whole display without one. `displayNotFound` when the display is not there,
    // `windowNotFound` when a window target's window is gone.
    virtual std::expected<QSizeF, RecordingError> contentSize(const ScreenCaptureTarget& target) = 0;

    // Starts the stream; the first frame follows at once. When it cannot start, the reason, and no
    // handler is ever called.
    virtual std::expected<std::unique_ptr<ScreenFrameStream>, RecordingError>
    start(const ScreenCaptureTarget& target, const ScreenStreamConfiguration& configuration,
          FrameHandler onFrame, StopHandler onStopped) = 0;

protected:
    ScreenFrameSource() = default;
    ScreenFrameSource(const ScreenFrameSource&) = default;
    ScreenFrameSource& operator=(const ScreenFrameSource&) = default;
};

} // namespace tulvo
