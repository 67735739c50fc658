#pragma once

// Helpers of the tests that read the screen of a private X server: another client that shows
// override-redirect windows of solid colours (on the black root window of a bare Xvfb), a collector
// of the frames a stream hands over from its own thread, and the count of this process's
// shared-memory segments.

#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

struct xcb_connection_t;
struct xcb_screen_t;

namespace tulvo {

class SolidWindows {
public:
    // Connects to `display`, trying again when the server drops the connection in its setup (Xvfb
    // now and then does right after another client left).
    explicit SolidWindows(const QString& display);
    ~SolidWindows();
    SolidWindows(const SolidWindows&) = delete;
    SolidWindows& operator=(const SolidWindows&) = delete;

    bool failed() const;

    // Maps a window of `colour` at `rect` on top of the others; its id. Returns once the server has
    // done it.
    std::uint32_t addWindow(const QRect& rect, QRgb colour);
    // A window whose left half is `left` and right half `right` (a child window of `right`).
    std::uint32_t addSplitWindow(const QRect& rect, QRgb left, QRgb right);
    void recolour(std::uint32_t window, QRgb colour);
    void destroy(std::uint32_t window);
    void movePointer(QPoint to);
    // The id the display grabs give the first RandR monitor; 0 (the whole root window) without one.
    std::uint32_t firstDisplayID();

private:
    std::uint32_t createWindow(std::uint32_t parent, const QRect& rect, QRgb colour, bool overrideRedirect);
    void sync();

    xcb_connection_t* m_conn = nullptr;
    xcb_screen_t* m_screen = nullptr;
};

// Collects what a stream hands over from its thread; the waits are bounded, generously. With `kept`
// only the latest that many are held (a stream whose frames are made over memory of its own reads
// into it again only once a frame is let go of), though every frame counts.
template <class Frame> class ReceivedFrames {
public:
    explicit ReceivedFrames(std::size_t kept = std::numeric_limits<std::size_t>::max()) : m_kept(kept) {}

    std::function<void(Frame)> handler()
    {
        return [this](Frame frame) {
            const std::scoped_lock lock(m_mutex);
            m_frames.push_back(std::move(frame));
            if (m_frames.size() > m_kept) m_frames.erase(m_frames.begin());
            ++m_count;
            m_arrived.notify_all();
        };
    }

    // False when `count` frames did not come.
    bool waitForCount(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_for(lock, kPatience, [&] { return m_count >= count; });
    }

    // False when no frame satisfying `test` came last.
    bool waitFor(const std::function<bool(const Frame&)>& test)
    {
        std::unique_lock lock(m_mutex);
        return m_arrived.wait_for(lock, kPatience,
                                  [&] { return !m_frames.empty() && test(m_frames.back()); });
    }

    std::vector<Frame> taken()
    {
        const std::scoped_lock lock(m_mutex);
        return m_frames;
    }

    std::size_t count()
    {
        const std::scoped_lock lock(m_mutex);
        return m_count;
    }

private:
    static constexpr std::chrono::seconds kPatience{20};

    const std::size_t m_kept;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Frame> m_frames;
    std::size_t m_count = 0;
};

// The shared-memory segments this process made that still exist; -1 when they cannot be read.
int ownSharedMemorySegments();

} // namespace tulvo
