#pragma once

// The scrolling capture's live stream of one desktop rectangle on X11: a thread of its own reads the
// rectangle from the root window through shared memory (MIT-SHM) up to the asked frame rate, and
// hands each frame on as 8-bit BGRA with alpha 255, stamped with the monotonic clock.
//
// Each stream opens a connection of its own instead of using the shared one: at 30 frames a second
// its image requests and their replies would queue up in front of every other service's requests on
// the shared connection, and closing its own connection when the stream ends takes every server
// resource of the stream (the shared-memory segment above all) with it, whatever state it ended in.
//
// X11 cannot leave the program's own windows out of what the root window shows: the capture's
// chrome stays outside the rectangle (or hides while it is read).
//
// Nothing falls back to plain GetImage: a server that cannot attach our shared memory (a remote
// display) gets a clear "cannot start" instead of a stream too slow to follow a scroll.

#include "platform/RegionFrameStreaming.h"

#include <functional>
#include <optional>

namespace tulvo {

class X11RegionFrameStreaming final : public RegionFrameStreaming {
public:
    // Streams from `display` ($DISPLAY when empty).
    explicit X11RegionFrameStreaming(QString display = {});

    // Connects, checks the rectangle lies on the root window, attaches the shared memory and reads
    // the first frame before it returns, so that every reason the stream cannot run is known here.
    // A stream must not be destroyed from inside its own handlers.
    std::expected<std::unique_ptr<RegionFrameStream>, QString>
    start(const QRect& pixels, int framesPerSecond, FrameHandler onFrame, StopHandler onStopped) override;

    // Reads the monotonic clock the frames are stamped with, in seconds.
    static double monotonicSeconds();

    // A program draws a scroll in steps (it moves what stays on screen, then draws the rows it
    // uncovered), and the root window shows every step: a frame read in between holds rows that
    // were never on screen together, and X11 tells nobody when a drawing is finished. So a frame is
    // handed on only once it holds still: `read` is called again after `pause` until two reads in a
    // row agree, and after `kSettleReads` reads of constant change the last one is taken as it is.
    // Nothing when a read fails or `pause` says the stream is stopping.
    static constexpr int kSettleReads = 12;
    static std::optional<RegionFrame> settledFrame(const std::function<std::optional<RegionFrame>()>& read,
                                                   const std::function<bool()>& pause);

private:
    QString m_display;
};

} // namespace tulvo
