#pragma once

// What the streams that read the screen at a steady pace share: the screen recording's frame
// grabber (X11FrameGrabber) and the scrolling capture's region stream (X11RegionFrameStream). Each
// stream has a connection of its own, a shared-memory segment the server writes each image into, and
// a thread that hands a frame on, waits for the next one's turn and reads it. Private to this folder,
// like XcbSupport.h.

#include "platform/x11/X11Error.h"
#include "platform/x11/XcbSharedImage.h"
#include "platform/x11/XcbSupport.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace tulvo::xcb_support {

// Bounds of an asked frame rate: at least one frame a second, never faster than a fast display.
constexpr int kMinimumFramesPerSecond = 1;
constexpr int kMaximumFramesPerSecond = 120;

// The time between two frames at `framesPerSecond`, bounded as above.
std::chrono::nanoseconds framePeriod(int framesPerSecond);

// Connects to `display` ($DISPLAY when empty). X servers now and then drop a connection in its setup
// when another client has just disconnected (seen with Xvfb in about one connection of ten made right
// after a disconnect); a stream that starts right after another ended tries again rather than fail.
std::expected<Display, X11Error> connectForFrames(const QString& display);

// The connection's root window: its size and how the server lays out its pixels.
struct RootScreen {
    QRect pixels;
    std::optional<PixelLayout> layout;
};
RootScreen rootScreen(const Display& display);

// Reads `area` of `drawable` (laid out as `layout`) through `shared` into `into` (converted, see
// XcbImageConversion.h); false when the server gives no image of that depth or it cannot be read.
bool readSharedImage(const Display& display, xcb_drawable_t drawable, const QRect& area,
                     const PixelLayout& layout, const SharedImage& shared, QImage& into);

// The thread of a stream: hands the first frame on, then at every period reads the next and hands
// it on, until it is stopped or a read gives nothing (then `onLost` is called, unless stopping). A
// late frame does not make the next ones hurry to catch up. Handlers run on the thread.
class FrameThread {
public:
    FrameThread() = default;
    // Stops the thread: when it returns, no handler runs any more.
    ~FrameThread() { stop(); }
    FrameThread(const FrameThread&) = delete;
    FrameThread& operator=(const FrameThread&) = delete;

    template <class Frame>
    void run(std::chrono::nanoseconds period, std::optional<Frame> first,
             std::function<std::optional<Frame>()> read, std::function<void(Frame)> onFrame,
             std::function<void()> onLost)
    {
        m_thread = std::thread([this, period, frame = std::move(first), read = std::move(read),
                                onFrame = std::move(onFrame), onLost = std::move(onLost)]() mutable {
            auto next = std::chrono::steady_clock::now();
            while (true) {
                if (!frame) {
                    if (!stopping()) onLost();
                    return;
                }
                if (stopping()) return;
                onFrame(std::move(*frame));
                if (!waitForTurn(next, period)) return;
                frame = read();
            }
        });
    }

    void stop();
    bool stopping();
    // Waits `duration`; false when the thread is stopping.
    bool pause(std::chrono::nanoseconds duration);

private:
    // Moves `next` on by a period (not before now) and waits until then; false when stopping.
    bool waitForTurn(std::chrono::steady_clock::time_point& next, std::chrono::nanoseconds period);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace tulvo::xcb_support
