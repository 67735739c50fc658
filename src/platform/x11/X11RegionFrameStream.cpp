#include "platform/x11/X11RegionFrameStream.h"

#include "platform/x11/XcbImageConversion.h"
#include "platform/x11/XcbSharedImage.h"
#include "platform/x11/XcbSupport.h"

#include <bit>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tulvo {

namespace x11_region_stream {

using xcb_support::Owned;
using xcb_support::PixelLayout;
using xcb_support::SharedImage;

constexpr std::uint32_t kAllPlanes = ~std::uint32_t(0);
// Bounds of the asked frame rate: at least one frame a second, never faster than a fast display.
constexpr int kMinimumFramesPerSecond = 1;
constexpr int kMaximumFramesPerSecond = 120;
// X servers now and then drop a connection in its setup when another client has just disconnected
// (seen with Xvfb in about one connection of ten made right after a disconnect); a stream that starts
// right after another ended tries again rather than fail the capture.
constexpr int kConnectAttempts = 3;
// Between two reads of a frame that is checked for holding still: long enough for a program to
// finish drawing a scroll step, short against the frame period.
constexpr auto kSettlePause = std::chrono::milliseconds(8);

class Stream final : public RegionFrameStream {
public:
    Stream(xcb_support::Display display, PixelLayout layout, QRect area, std::unique_ptr<SharedImage> shared,
           std::chrono::nanoseconds period)
        : m_display(std::move(display)), m_layout(layout), m_area(area), m_shared(std::move(shared)),
          m_period(period)
    {
    }

    ~Stream() override
    {
        {
            const std::scoped_lock lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // One frame of the area, or none when the server does not answer with one.
    std::optional<RegionFrame> readFrame()
    {
        xcb_connection_t* c = m_display.connection.get();
        const auto reply = xcb_support::take(
            xcb_shm_get_image_reply, c,
            xcb_shm_get_image(c, m_display.root, std::int16_t(m_area.x()), std::int16_t(m_area.y()),
                              std::uint16_t(m_area.width()), std::uint16_t(m_area.height()), kAllPlanes,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, m_shared->segment(), 0));
        if (!reply || reply->depth != m_layout.depth) return std::nullopt;
        RegionFrame frame;
        frame.timestamp = X11RegionFrameStreaming::monotonicSeconds();
        frame.width = m_area.width();
        frame.height = m_area.height();
        frame.bytesPerRow = frame.width * 4;
        frame.pixels.resize(std::size_t(frame.bytesPerRow) * std::size_t(frame.height));
        // Converted straight into the frame's own memory, which on a little-endian machine is what
        // Qt's 32-bit RGB image holds: B, G, R, 255.
        QImage image(frame.pixels.data(), frame.width, frame.height, frame.bytesPerRow, QImage::Format_RGB32);
        const std::size_t length = std::min<std::size_t>(reply->size, m_shared->size());
        if (!xcb_support::convertZPixmap(m_shared->data(), length, frame.width, frame.height, m_layout,
                                         image))
            return std::nullopt;
        // Written in place only as opaque RGB, whose top byte the conversion sets to 255; anything
        // else (a root window with alpha, a big-endian machine) is copied over opaque.
        if (image.constBits() != frame.pixels.data() || image.format() != QImage::Format_RGB32 ||
            std::endian::native != std::endian::little)
            copyPixels(image, frame);
        return frame;
    }

    void run(RegionFrameStreaming::FrameHandler onFrame, RegionFrameStreaming::StopHandler onStopped,
             std::optional<RegionFrame> first)
    {
        m_thread = std::thread([this, onFrame = std::move(onFrame), onStopped = std::move(onStopped),
                                first = std::move(first)]() mutable {
            auto next = std::chrono::steady_clock::now();
            std::optional<RegionFrame> frame = std::move(first);
            while (true) {
                if (!frame) {
                    if (!stopping())
                        onStopped(QStringLiteral("the X server no longer gives the region's pixels"));
                    return;
                }
                if (stopping()) return;
                onFrame(std::move(*frame));
                next += m_period;
                const auto now = std::chrono::steady_clock::now();
                // A late frame does not make the next ones hurry to catch up.
                if (next < now) next = now;
                std::unique_lock lock(m_mutex);
                if (m_wake.wait_until(lock, next, [this] { return m_stopping; })) return;
                lock.unlock();
                frame = X11RegionFrameStreaming::settledFrame([this] { return readFrame(); },
                                                              [this] { return pause(kSettlePause); });
            }
        });
    }

private:
    // Waits `duration`; false when the stream is stopping.
    bool pause(std::chrono::nanoseconds duration)
    {
        std::unique_lock lock(m_mutex);
        return !m_wake.wait_for(lock, duration, [this] { return m_stopping; });
    }

    bool stopping()
    {
        const std::scoped_lock lock(m_mutex);
        return m_stopping;
    }

    static void copyPixels(const QImage& image, RegionFrame& frame)
    {
        for (int y = 0; y < frame.height; ++y) {
            const auto* source = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            std::uint8_t* target = frame.pixels.data() + std::size_t(y) * std::size_t(frame.bytesPerRow);
            for (int x = 0; x < frame.width; ++x, target += 4) {
                target[0] = std::uint8_t(qBlue(source[x]));
                target[1] = std::uint8_t(qGreen(source[x]));
                target[2] = std::uint8_t(qRed(source[x]));
                target[3] = 255;
            }
        }
    }

    // Declared first: the segment is detached over it, so it closes last.
    xcb_support::Display m_display;
    PixelLayout m_layout;
    QRect m_area;
    std::unique_ptr<SharedImage> m_shared;
    std::chrono::nanoseconds m_period;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace x11_region_stream

using namespace x11_region_stream;

X11RegionFrameStreaming::X11RegionFrameStreaming(QString display) : m_display(std::move(display)) {}

double X11RegionFrameStreaming::monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::optional<RegionFrame>
X11RegionFrameStreaming::settledFrame(const std::function<std::optional<RegionFrame>()>& read,
                                      const std::function<bool()>& pause)
{
    std::optional<RegionFrame> frame = read();
    for (int reads = 1; frame && reads < kSettleReads; ++reads) {
        if (!pause()) return std::nullopt;
        std::optional<RegionFrame> again = read();
        const bool still = again && again->pixels == frame->pixels;
        frame = std::move(again);
        if (still) break;
    }
    return frame;
}

std::expected<std::unique_ptr<RegionFrameStream>, QString>
X11RegionFrameStreaming::start(const QRect& pixels, int framesPerSecond, FrameHandler onFrame,
                               StopHandler onStopped)
{
    auto display = xcb_support::connectToDisplay(m_display);
    for (int attempt = 1;
         attempt < kConnectAttempts && !display && display.error().kind == X11Error::Kind::connect; ++attempt)
        display = xcb_support::connectToDisplay(m_display);
    if (!display)
        return std::unexpected(QStringLiteral("cannot connect to the X display: ") +
                               display.error().description());
    xcb_connection_t* c = display->connection.get();
    const xcb_setup_t* setup = xcb_get_setup(c);
    std::optional<PixelLayout> layout;
    QRect root;
    for (auto roots = xcb_setup_roots_iterator(setup); roots.rem > 0; xcb_screen_next(&roots)) {
        if (roots.data->root != display->root) continue;
        root = QRect(0, 0, roots.data->width_in_pixels, roots.data->height_in_pixels);
        layout = xcb_support::rootPixelLayout(setup, roots.data);
    }
    if (pixels.isEmpty() || !root.contains(pixels))
        return std::unexpected(QStringLiteral("the region does not lie on the screen"));
    if (!layout) return std::unexpected(QStringLiteral("the screen's pixel format cannot be read"));
    if (!xcb_support::offersSharedMemory(c))
        return std::unexpected(QStringLiteral("the X server offers no shared memory (MIT-SHM)"));
    auto shared = SharedImage::attach(c, xcb_support::bytesPerLine(*layout, pixels.width()) *
                                             std::size_t(pixels.height()));
    if (!shared)
        return std::unexpected(QStringLiteral("the X server cannot reach this program's shared memory"));

    const int rate = std::clamp(framesPerSecond, kMinimumFramesPerSecond, kMaximumFramesPerSecond);
    auto stream = std::make_unique<Stream>(std::move(*display), *layout, pixels, std::move(shared),
                                           std::chrono::nanoseconds(1'000'000'000 / rate));
    std::optional<RegionFrame> first = stream->readFrame();
    if (!first) return std::unexpected(QStringLiteral("the X server refused to read the region"));
    stream->run(std::move(onFrame), std::move(onStopped), std::move(first));
    return stream;
}

} // namespace tulvo
