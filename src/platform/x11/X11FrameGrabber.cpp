#include "platform/x11/X11FrameGrabber.h"

#include "platform/x11/X11DisplayCapturer.h"
#include "platform/x11/XcbImageConversion.h"
#include "platform/x11/XcbSharedImage.h"
#include "platform/x11/XcbSupport.h"

#include <QPainter>

#include <xcb/randr.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tulvo {

namespace x11_frame_grabber {

using xcb_support::Owned;
using xcb_support::PixelLayout;
using xcb_support::SharedImage;

constexpr std::uint32_t kAllPlanes = ~std::uint32_t(0);
constexpr int kMinimumFramesPerSecond = 1;
constexpr int kMaximumFramesPerSecond = 120;
// As the region stream: a server may drop a connection in its setup right after another client left.
constexpr int kConnectAttempts = 3;

RecordingError displayMissing(const QString& cause)
{
    return RecordingError{RecordingError::Kind::displayNotFound, cause};
}

std::int64_t monotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::expected<xcb_support::Display, RecordingError> connect(const QString& name)
{
    auto display = xcb_support::connectToDisplay(name);
    for (int attempt = 1;
         attempt < kConnectAttempts && !display && display.error().kind == X11Error::Kind::connect; ++attempt)
        display = xcb_support::connectToDisplay(name);
    if (!display)
        return std::unexpected(displayMissing(QStringLiteral("cannot connect to the X display: ") +
                                              display.error().description()));
    return std::move(*display);
}

// What a connection's root window is made of.
struct Root {
    QRect pixels;
    std::optional<PixelLayout> layout;
};

Root rootOf(const xcb_support::Display& display)
{
    Root root;
    const xcb_setup_t* setup = xcb_get_setup(display.connection.get());
    for (auto roots = xcb_setup_roots_iterator(setup); roots.rem > 0; xcb_screen_next(&roots)) {
        if (roots.data->root != display.root) continue;
        root.pixels = QRect(0, 0, roots.data->width_in_pixels, roots.data->height_in_pixels);
        root.layout = xcb_support::rootPixelLayout(setup, roots.data);
    }
    return root;
}

// The device pixels of the display with this id, as the display grabs list the displays.
std::optional<QRect> displayPixels(const xcb_support::Display& display, QSize rootSize,
                                   std::uint32_t displayID)
{
    xcb_connection_t* c = display.connection.get();
    std::vector<X11DisplayCapturer::Monitor> monitors;
    const auto* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr && randr->present) {
        const Owned<xcb_randr_query_version_reply_t> version(
            xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
        if (version &&
            (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 5))) {
            const Owned<xcb_randr_get_monitors_reply_t> reply(
                xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, display.root, 1), nullptr));
            if (reply)
                for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
                     xcb_randr_monitor_info_next(&it))
                    monitors.push_back(
                        {.id = it.data->name,
                         .name = {},
                         .pixels = QRect(it.data->x, it.data->y, it.data->width, it.data->height),
                         .primary = it.data->primary != 0});
        }
    }
    for (const CaptureScreen& screen : X11DisplayCapturer::screensOf(monitors, rootSize, nullptr))
        if (screen.displayID == displayID) return screen.pixelFrame;
    return std::nullopt;
}

// Where a mapped window lies on the root window, in device pixels; none when it is gone or hidden.
std::optional<QRect> windowPixels(const xcb_support::Display& display, std::uint32_t window)
{
    xcb_connection_t* c = display.connection.get();
    const auto attributes =
        xcb_support::take(xcb_get_window_attributes_reply, c, xcb_get_window_attributes(c, window));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
    const auto geometry = xcb_support::take(xcb_get_geometry_reply, c, xcb_get_geometry(c, window));
    if (!geometry) return std::nullopt;
    const auto origin = xcb_support::take(xcb_translate_coordinates_reply, c,
                                          xcb_translate_coordinates(c, window, display.root, 0, 0));
    if (!origin) return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

// The target's display and recorded area (relative to the display, logical pixels).
struct Area {
    QRect displayPixels;
    QRectF sourceRect;
};

std::expected<Area, RecordingError> resolve(const xcb_support::Display& display, const Root& root,
                                            const ScreenCaptureTarget& target)
{
    const double scale = target.scale > 0 && std::isfinite(target.scale) ? target.scale : 1.0;
    const auto pixels = displayPixels(display, root.pixels.size(), target.displayID);
    if (!pixels) return std::unexpected(RecordingError{RecordingError::Kind::displayNotFound, std::nullopt});
    if (target.kind == ScreenCaptureTarget::Kind::window) {
        const auto window = windowPixels(display, target.id);
        if (!window)
            return std::unexpected(RecordingError{RecordingError::Kind::windowNotFound, std::nullopt});
        if (target.sourceRect) return Area{*pixels, *target.sourceRect};
        const QRect relative = window->translated(-pixels->topLeft());
        return Area{*pixels, QRectF(relative.x() / scale, relative.y() / scale, relative.width() / scale,
                                    relative.height() / scale)};
    }
    if (target.sourceRect) return Area{*pixels, *target.sourceRect};
    return Area{*pixels, QRectF(0, 0, pixels->width() / scale, pixels->height() / scale)};
}

class Stream final : public ScreenFrameStream {
public:
    struct Setup {
        Root root;
        Area area;
        double scale = 1;
        QSize output;
        std::chrono::nanoseconds period;
        bool showsCursor = false;
        bool cursorImages = false;
    };

    Stream(xcb_support::Display display, Setup setup, std::unique_ptr<SharedImage> shared)
        : m_display(std::move(display)), m_setup(std::move(setup)), m_shared(std::move(shared)),
          m_sourceRect(m_setup.area.sourceRect)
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

    void setSourceRect(const QRectF& sourceRect) override
    {
        const std::scoped_lock lock(m_mutex);
        m_sourceRect = sourceRect;
    }

    // One frame, or none when the server does not give the pixels any more.
    std::optional<VideoSample> readFrame()
    {
        QRectF sourceRect;
        {
            const std::scoped_lock lock(m_mutex);
            sourceRect = m_sourceRect;
        }
        const QRect area =
            X11FrameGrabber::grabArea(m_setup.area.displayPixels, sourceRect, m_setup.scale, m_setup.output);
        // What lies off the root window stays black.
        const QRect visible = area & m_setup.root.pixels;
        VideoSample sample;
        sample.ptsNanoseconds = monotonicNanoseconds();
        sample.durationNanoseconds = m_setup.period.count();
        QImage frame;
        if (!visible.isEmpty()) {
            xcb_connection_t* c = m_display.connection.get();
            const auto reply = xcb_support::take(
                xcb_shm_get_image_reply, c,
                xcb_shm_get_image(c, m_display.root, std::int16_t(visible.x()), std::int16_t(visible.y()),
                                  std::uint16_t(visible.width()), std::uint16_t(visible.height()), kAllPlanes,
                                  XCB_IMAGE_FORMAT_Z_PIXMAP, m_shared->segment(), 0));
            if (!reply || reply->depth != m_setup.root.layout->depth) return std::nullopt;
            const std::size_t length = std::min<std::size_t>(reply->size, m_shared->size());
            if (!xcb_support::convertZPixmap(m_shared->data(), length, visible.width(), visible.height(),
                                             *m_setup.root.layout, frame))
                return std::nullopt;
        }
        if (visible != area) {
            QImage whole(m_setup.output, QImage::Format_RGB32);
            whole.fill(Qt::black);
            if (!frame.isNull()) {
                QPainter painter(&whole);
                painter.drawImage(visible.topLeft() - area.topLeft(), frame);
            }
            frame = std::move(whole);
        }
        if (frame.format() != QImage::Format_RGB32) frame = frame.convertToFormat(QImage::Format_RGB32);
        if (m_setup.showsCursor && m_setup.cursorImages) drawCursor(frame, area.topLeft());
        sample.frame = std::move(frame);
        return sample;
    }

    void run(ScreenFrameSource::FrameHandler onFrame, ScreenFrameSource::StopHandler onStopped,
             std::optional<VideoSample> first)
    {
        m_thread = std::thread([this, onFrame = std::move(onFrame), onStopped = std::move(onStopped),
                                first = std::move(first)]() mutable {
            auto next = std::chrono::steady_clock::now();
            std::optional<VideoSample> frame = std::move(first);
            while (true) {
                if (!frame) {
                    if (!stopping())
                        onStopped(QStringLiteral("the X server no longer gives the screen's pixels"));
                    return;
                }
                if (stopping()) return;
                onFrame(std::move(*frame));
                next += m_setup.period;
                const auto now = std::chrono::steady_clock::now();
                // A late frame does not make the next ones hurry to catch up.
                if (next < now) next = now;
                std::unique_lock lock(m_mutex);
                if (m_wake.wait_until(lock, next, [this] { return m_stopping; })) return;
                lock.unlock();
                frame = readFrame();
            }
        });
    }

private:
    bool stopping()
    {
        const std::scoped_lock lock(m_mutex);
        return m_stopping;
    }

    void drawCursor(QImage& frame, QPoint areaOrigin)
    {
        xcb_connection_t* c = m_display.connection.get();
        const auto cursor =
            xcb_support::take(xcb_xfixes_get_cursor_image_reply, c, xcb_xfixes_get_cursor_image(c));
        if (!cursor || cursor->width == 0 || cursor->height == 0) return;
        const QImage image(
            reinterpret_cast<const uchar*>(xcb_xfixes_get_cursor_image_cursor_image(cursor.get())),
            cursor->width, cursor->height, int(cursor->width) * 4, QImage::Format_ARGB32_Premultiplied);
        X11FrameGrabber::drawCursor(frame, image,
                                    QPoint(cursor->x - cursor->xhot, cursor->y - cursor->yhot) - areaOrigin);
    }

    // Declared first: the segment is detached over it, so it closes last.
    xcb_support::Display m_display;
    Setup m_setup;
    std::unique_ptr<SharedImage> m_shared;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    QRectF m_sourceRect;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace x11_frame_grabber

using namespace x11_frame_grabber;

X11FrameGrabber::X11FrameGrabber(QString display) : m_display(std::move(display)) {}

QRect X11FrameGrabber::grabArea(const QRect& displayPixels, const QRectF& sourceRect, double scale,
                                QSize output)
{
    const QPoint offset(int(std::lround(sourceRect.x() * scale)), int(std::lround(sourceRect.y() * scale)));
    return QRect(displayPixels.topLeft() + offset, output);
}

void X11FrameGrabber::drawCursor(QImage& frame, const QImage& cursor, QPoint at)
{
    QPainter painter(&frame);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(at, cursor);
}

std::expected<QSizeF, RecordingError> X11FrameGrabber::contentSize(const ScreenCaptureTarget& target)
{
    auto display = connect(m_display);
    if (!display) return std::unexpected(display.error());
    const auto area = resolve(*display, rootOf(*display), target);
    if (!area) return std::unexpected(area.error());
    return area->sourceRect.size();
}

std::expected<std::unique_ptr<ScreenFrameStream>, RecordingError>
X11FrameGrabber::start(const ScreenCaptureTarget& target, const ScreenStreamConfiguration& configuration,
                       FrameHandler onFrame, StopHandler onStopped)
{
    auto display = connect(m_display);
    if (!display) return std::unexpected(display.error());
    xcb_connection_t* c = display->connection.get();
    const Root root = rootOf(*display);
    auto area = resolve(*display, root, target);
    if (!area) return std::unexpected(area.error());
    if (!root.layout)
        return std::unexpected(displayMissing(QStringLiteral("the screen's pixel format cannot be read")));
    if (configuration.outputPixels.isEmpty())
        return std::unexpected(displayMissing(QStringLiteral("the frames would be empty")));
    if (!xcb_support::offersSharedMemory(c))
        return std::unexpected(
            displayMissing(QStringLiteral("the X server offers no shared memory (MIT-SHM)")));
    // Room for the largest part of the root window a frame can cover, wherever the area moves.
    const QSize most = configuration.outputPixels.boundedTo(root.pixels.size());
    auto shared = SharedImage::attach(c, xcb_support::bytesPerLine(*root.layout, most.width()) *
                                             std::size_t(most.height()));
    if (!shared)
        return std::unexpected(
            displayMissing(QStringLiteral("the X server cannot reach this program's shared memory")));

    bool cursorImages = false;
    if (configuration.showsCursor) {
        const auto* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
        cursorImages = xfixes && xfixes->present &&
                       Owned<xcb_xfixes_query_version_reply_t>(xcb_xfixes_query_version_reply(
                           c, xcb_xfixes_query_version(c, 4, 0), nullptr)) != nullptr;
    }
    const int rate =
        std::clamp(configuration.framesPerSecond, kMinimumFramesPerSecond, kMaximumFramesPerSecond);
    Stream::Setup setup{.root = root,
                        .area = *area,
                        .scale = target.scale > 0 && std::isfinite(target.scale) ? target.scale : 1.0,
                        .output = configuration.outputPixels,
                        .period = std::chrono::nanoseconds(1'000'000'000 / rate),
                        .showsCursor = configuration.showsCursor,
                        .cursorImages = cursorImages};
    auto stream = std::make_unique<Stream>(std::move(*display), std::move(setup), std::move(shared));
    std::optional<VideoSample> first = stream->readFrame();
    if (!first)
        return std::unexpected(displayMissing(QStringLiteral("the X server refused to read the screen")));
    stream->run(std::move(onFrame), std::move(onStopped), std::move(first));
    return stream;
}

} // namespace tulvo
