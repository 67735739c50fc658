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

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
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

// Has the server write `area` of `drawable` (laid out as `layout`) into `shared`; the bytes written,
// or none when the server gives no image of that depth or it cannot be read.
std::optional<std::size_t> readIntoShared(const Display& display, xcb_drawable_t drawable, const QRect& area,
                                          const PixelLayout& layout, const SharedImage& shared);

// Reads `area` of `drawable` (laid out as `layout`) through `shared` into `into` (converted, see
// XcbImageConversion.h); false when the server gives no image of that depth or it cannot be read.
bool readSharedImage(const Display& display, xcb_drawable_t drawable, const QRect& area,
                     const PixelLayout& layout, const SharedImage& shared, QImage& into);

// When the frame after the one due at `served` is read, with frames a period apart, and how many
// turns of the frame clock were passed over because reading fell behind: on time, the next turn
// with none missed; late, the last turn that has come (so reading starts at once) and the turns
// between. The turns stay on the clock that started the stream, so every period either gets its
// frame or counts as missed, and a late frame does not make the next ones hurry to catch up.
struct FrameTurn {
    std::chrono::steady_clock::time_point at;
    std::int64_t missed = 0;

    bool operator==(const FrameTurn&) const = default;
};
FrameTurn nextFrameTurn(std::chrono::steady_clock::time_point served, std::chrono::nanoseconds period,
                        std::chrono::steady_clock::time_point now);

// The thread of a stream: hands the first frame on, then at every turn of the frame clock (see
// nextFrameTurn()) reads the next and hands it on, until it is stopped or a read gives nothing (then
// `onLost` is called, unless stopping). Handlers run on the thread.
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
        setPeriod(period);
        m_thread = std::thread([this, frame = std::move(first), read = std::move(read),
                                onFrame = std::move(onFrame), onLost = std::move(onLost)]() mutable {
            auto next = std::chrono::steady_clock::now();
            while (true) {
                if (!frame) {
                    if (!stopping()) onLost();
                    return;
                }
                if (stopping()) return;
                onFrame(std::move(*frame));
                if (!waitForTurn(next, this->period())) return;
                frame = read();
            }
        });
    }

    // The time between two turns from the next one on. Any thread.
    void setPeriod(std::chrono::nanoseconds period) { m_period = period.count(); }
    std::chrono::nanoseconds period() const { return std::chrono::nanoseconds(m_period.load()); }

    void stop();
    bool stopping();
    // The turns passed over just before the frame being read now, because reading fell behind.
    // On the thread only (from `read`).
    std::int64_t missedTurns() const { return m_missedTurns; }
    // Waits `duration`; false when the thread is stopping.
    bool pause(std::chrono::nanoseconds duration);

private:
    // Moves `next` on to the next turn, counts the turns passed over and waits until then; false
    // when stopping.
    bool waitForTurn(std::chrono::steady_clock::time_point& next, std::chrono::nanoseconds period);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::atomic<std::int64_t> m_period = 0;
    // Written and read on the thread alone.
    std::int64_t m_missedTurns = 0;
    std::thread m_thread;
};

} // namespace tulvo::xcb_support
