#include "platform/x11/XcbFrameThread.h"

#include <algorithm>

namespace tulvo::xcb_support {

namespace xcb_frame_thread_detail {
constexpr std::uint32_t kAllPlanes = ~std::uint32_t(0);
constexpr int kConnectAttempts = 3;
} // namespace xcb_frame_thread_detail

std::chrono::nanoseconds framePeriod(int framesPerSecond)
{
    const int rate = std::clamp(framesPerSecond, kMinimumFramesPerSecond, kMaximumFramesPerSecond);
    return std::chrono::nanoseconds(1'000'000'000 / rate);
}

std::expected<Display, X11Error> connectForFrames(const QString& display)
{
    auto connected = connectToDisplay(display);
    for (int attempt = 1; attempt < xcb_frame_thread_detail::kConnectAttempts && !connected &&
                          connected.error().kind == X11Error::Kind::connect;
         ++attempt)
        connected = connectToDisplay(display);
    return connected;
}

RootScreen rootScreen(const Display& display)
{
    RootScreen root;
    const xcb_setup_t* setup = xcb_get_setup(display.connection.get());
    for (auto roots = xcb_setup_roots_iterator(setup); roots.rem > 0; xcb_screen_next(&roots)) {
        if (roots.data->root != display.root) continue;
        root.pixels = QRect(0, 0, roots.data->width_in_pixels, roots.data->height_in_pixels);
        root.layout = rootPixelLayout(setup, roots.data);
    }
    return root;
}

std::optional<std::size_t> readIntoShared(const Display& display, xcb_drawable_t drawable, const QRect& area,
                                          const PixelLayout& layout, const SharedImage& shared)
{
    xcb_connection_t* c = display.connection.get();
    const auto reply = take(xcb_shm_get_image_reply, c,
                            xcb_shm_get_image(c, drawable, std::int16_t(area.x()), std::int16_t(area.y()),
                                              std::uint16_t(area.width()), std::uint16_t(area.height()),
                                              xcb_frame_thread_detail::kAllPlanes, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                              shared.segment(), 0));
    if (!reply || reply->depth != layout.depth) return std::nullopt;
    return std::min<std::size_t>(reply->size, shared.size());
}

bool readSharedImage(const Display& display, xcb_drawable_t drawable, const QRect& area,
                     const PixelLayout& layout, const SharedImage& shared, QImage& into)
{
    const auto length = readIntoShared(display, drawable, area, layout, shared);
    return length && convertZPixmap(shared.data(), *length, area.width(), area.height(), layout, into);
}

void FrameThread::stop()
{
    {
        const std::scoped_lock lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

bool FrameThread::stopping()
{
    const std::scoped_lock lock(m_mutex);
    return m_stopping;
}

bool FrameThread::pause(std::chrono::nanoseconds duration)
{
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, duration, [this] { return m_stopping; });
}

FrameTurn nextFrameTurn(std::chrono::steady_clock::time_point served, std::chrono::nanoseconds period,
                        std::chrono::steady_clock::time_point now)
{
    const auto due = served + period;
    if (now <= due || period <= std::chrono::nanoseconds::zero()) return FrameTurn{.at = due, .missed = 0};
    const std::int64_t late = (now - due) / period;
    return FrameTurn{.at = due + late * period, .missed = late};
}

bool FrameThread::waitForTurn(std::chrono::steady_clock::time_point& next, std::chrono::nanoseconds period)
{
    const FrameTurn turn = nextFrameTurn(next, period, std::chrono::steady_clock::now());
    next = turn.at;
    m_missedTurns = turn.missed;
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_until(lock, next, [this] { return m_stopping; });
}

} // namespace tulvo::xcb_support
