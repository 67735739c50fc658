#include "platform/x11/X11RegionFrameStream.h"

#include "platform/x11/XcbFrameThread.h"

#include <bit>
#include <chrono>

namespace tulvo {

namespace x11_region_stream {

using xcb_support::FrameThread;
using xcb_support::PixelLayout;
using xcb_support::SharedImage;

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

    ~Stream() override { m_thread.stop(); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // One frame of the area, or none when the server does not answer with one.
    std::optional<RegionFrame> readFrame()
    {
        RegionFrame frame;
        frame.timestamp = X11RegionFrameStreaming::monotonicSeconds();
        frame.width = m_area.width();
        frame.height = m_area.height();
        frame.bytesPerRow = frame.width * 4;
        frame.pixels.resize(std::size_t(frame.bytesPerRow) * std::size_t(frame.height));
        // Converted straight into the frame's own memory, which on a little-endian machine is what
        // Qt's 32-bit RGB image holds: B, G, R, 255.
        QImage image(frame.pixels.data(), frame.width, frame.height, frame.bytesPerRow, QImage::Format_RGB32);
        if (!xcb_support::readSharedImage(m_display, m_display.root, m_area, m_layout, *m_shared, image))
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
        m_thread.run<RegionFrame>(
            m_period, std::move(first),
            [this] {
                return X11RegionFrameStreaming::settledFrame([this] { return readFrame(); },
                                                             [this] { return m_thread.pause(kSettlePause); });
            },
            std::move(onFrame),
            [onStopped = std::move(onStopped)] {
                onStopped(QStringLiteral("the X server no longer gives the region's pixels"));
            });
    }

private:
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
    // Last: stops before the members it reads go.
    FrameThread m_thread;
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
    auto display = xcb_support::connectForFrames(m_display);
    if (!display)
        return std::unexpected(QStringLiteral("cannot connect to the X display: ") +
                               display.error().description());
    xcb_connection_t* c = display->connection.get();
    const auto [root, layout] = xcb_support::rootScreen(*display);
    if (pixels.isEmpty() || !root.contains(pixels))
        return std::unexpected(QStringLiteral("the region does not lie on the screen"));
    if (!layout) return std::unexpected(QStringLiteral("the screen's pixel format cannot be read"));
    if (!xcb_support::offersSharedMemory(c))
        return std::unexpected(QStringLiteral("the X server offers no shared memory (MIT-SHM)"));
    auto shared = SharedImage::attach(c, xcb_support::bytesPerLine(*layout, pixels.width()) *
                                             std::size_t(pixels.height()));
    if (!shared)
        return std::unexpected(QStringLiteral("the X server cannot reach this program's shared memory"));

    auto stream = std::make_unique<Stream>(std::move(*display), *layout, pixels, std::move(shared),
                                           xcb_support::framePeriod(framesPerSecond));
    std::optional<RegionFrame> first = stream->readFrame();
    if (!first) return std::unexpected(QStringLiteral("the X server refused to read the region"));
    stream->run(std::move(onFrame), std::move(onStopped), std::move(first));
    return stream;
}

} // namespace tulvo
