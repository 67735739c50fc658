#include "platform/x11/X11FrameGrabber.h"

#include "platform/x11/X11DisplayCapturer.h"
#include "platform/x11/XcbFrameBufferPool.h"
#include "platform/x11/XcbFrameThread.h"

#include <QPainter>

#include <unistd.h>

#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <vector>

namespace tulvo {

namespace x11_frame_grabber {

using xcb_support::FrameThread;
using xcb_support::Owned;
using xcb_support::PixelLayout;
using xcb_support::RootScreen;
using xcb_support::SharedImage;

// Naming a window's pixmap came with this version of Composite.
constexpr std::uint32_t kWindowPixmapMajor = 0;
constexpr std::uint32_t kWindowPixmapMinor = 2;
// Frames of windows nested deeper below the root than this are not looked for.
constexpr int kMaxWindowNesting = 16;

// Where the server's pixels already are the frames' own layout, frames are read into segments of a
// pool and handed on over them. At most as many frames may be on their way at once as the
// recording's queue and the writer's hold (six each), one being encoded and one being read; fewer
// as frames grow, whose segments stay under about kPooledBytes in all (eight at 1440p; an 8K
// display's are 133 MB each), but never fewer than one being read while the one before is encoded.
// A turn that finds every segment still held is not read: the frame would only wait behind the
// others, and is counted as missed.
constexpr std::size_t kPooledFramesMost = 6 + 6 + 1 + 1;
constexpr std::size_t kPooledFramesLeast = 2;
constexpr std::size_t kPooledBytes = std::size_t(128) * 1024 * 1024;
// Segments from this size on (a 4K display's 33 MB, by an 8K one's 90 ms some 20 ms of page faults for the
// server to write it first, most of a turn at 30 fps) are made before the first frame, not on a turn.
constexpr std::size_t kPreparedSegmentBytes = std::size_t(32) * 1024 * 1024;
using SegmentPool = xcb_support::FrameBufferPool<SharedImage>;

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
    auto display = xcb_support::connectForFrames(name);
    if (!display)
        return std::unexpected(displayMissing(QStringLiteral("cannot connect to the X display: ") +
                                              display.error().description()));
    return std::move(*display);
}

// Whether a compositing manager runs: it owns the selection _NET_WM_CM_S<screen> (EWMH). Only then
// does every window keep its whole picture in a pixmap of its own.
bool compositorRunning(const xcb_support::Display& display)
{
    xcb_connection_t* c = display.connection.get();
    int screen = 0;
    for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(c)); roots.rem > 0;
         xcb_screen_next(&roots), ++screen)
        if (roots.data->root == display.root) break;
    const xcb_atom_t selection = xcb_support::internAtom(c, QStringLiteral("_NET_WM_CM_S%1").arg(screen));
    if (selection == XCB_ATOM_NONE) return false;
    const auto owner =
        xcb_support::take(xcb_get_selection_owner_reply, c, xcb_get_selection_owner(c, selection));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

bool offersWindowPixmaps(xcb_connection_t* c)
{
    const auto* composite = xcb_get_extension_data(c, &xcb_composite_id);
    if (!composite || !composite->present) return false;
    const auto version =
        xcb_support::take(xcb_composite_query_version_reply, c,
                          xcb_composite_query_version(c, kWindowPixmapMajor, kWindowPixmapMinor));
    return version &&
           (version->major_version > kWindowPixmapMajor ||
            (version->major_version == kWindowPixmapMajor && version->minor_version >= kWindowPixmapMinor));
}

// The child of the root that holds `window` (the window manager's frame, or the window itself);
// none when the window is gone.
xcb_window_t topLevel(const xcb_support::Display& display, xcb_window_t window)
{
    xcb_connection_t* c = display.connection.get();
    for (int depth = 0; depth < kMaxWindowNesting; ++depth) {
        const auto tree = xcb_support::take(xcb_query_tree_reply, c, xcb_query_tree(c, window));
        if (!tree || tree->parent == XCB_WINDOW_NONE) return XCB_WINDOW_NONE;
        if (tree->parent == display.root) return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

// A recorded window's own picture under a compositing manager: its top-level window's pixmap.
struct WindowPicture {
    xcb_window_t topLevel = XCB_WINDOW_NONE;
    PixelLayout layout;
};

std::optional<WindowPicture> windowPicture(const xcb_support::Display& display, std::uint32_t window)
{
    xcb_connection_t* c = display.connection.get();
    if (!offersWindowPixmaps(c) || !compositorRunning(display)) return std::nullopt;
    const xcb_window_t frame = topLevel(display, window);
    if (frame == XCB_WINDOW_NONE) return std::nullopt;
    const auto attributes =
        xcb_support::take(xcb_get_window_attributes_reply, c, xcb_get_window_attributes(c, frame));
    const auto geometry = xcb_support::take(xcb_get_geometry_reply, c, xcb_get_geometry(c, frame));
    if (!attributes || !geometry) return std::nullopt;
    const xcb_visualtype_t* visual = xcb_support::findVisual(xcb_get_setup(c), attributes->visual);
    if (!visual) return std::nullopt;
    const auto layout = xcb_support::pixelLayout(xcb_get_setup(c), *visual, geometry->depth);
    if (!layout) return std::nullopt;
    return WindowPicture{.topLevel = frame, .layout = *layout};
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

std::expected<Area, RecordingError> resolve(const xcb_support::Display& display, const RootScreen& root,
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
        RootScreen root;
        Area area;
        double scale = 1;
        QSize output;
        std::chrono::nanoseconds period;
        bool showsCursor = false;
        bool cursorImages = false;
        // Frames over pooled segments keep the top byte the server wrote (see
        // ScreenStreamConfiguration::colourOnly).
        bool colourOnly = false;
        // Set when a window is recorded under a compositing manager.
        std::optional<WindowPicture> window;
        // The bytes of the segment the converting way reads through.
        std::size_t partBytes = 0;
    };

    // Whether frames are handed on over the segments they were read into: the root window's pixels
    // are the frames' own layout, and no window's pixmap (with a layout of its own) is read.
    static bool pooled(const RootScreen& root, const std::optional<WindowPicture>& window)
    {
        return !window && root.layout && xcb_support::pixelsAsInImage(*root.layout);
    }

    Stream(std::shared_ptr<xcb_support::Display> display, Setup setup, std::unique_ptr<SharedImage> shared)
        : m_displayOwner(std::move(display)), m_display(*m_displayOwner), m_setup(std::move(setup)),
          m_shared(std::move(shared)), m_sourceRect(m_setup.area.sourceRect), m_period(m_setup.period.count())
    {
        if (!pooled(m_setup.root, m_setup.window)) return;
        const std::size_t bytes = xcb_support::bytesPerLine(*m_setup.root.layout, m_setup.output.width()) *
                                  std::size_t(m_setup.output.height());
        m_segmentBytes = bytes;
        const std::size_t capacity =
            std::clamp(kPooledBytes / std::max<std::size_t>(bytes, 1), kPooledFramesLeast, kPooledFramesMost);
        // The segments are detached on the stream's connection, which stays while a frame over one
        // of them is still on its way.
        m_segments = SegmentPool::create(
            capacity,
            [connection = m_display.connection.get(), bytes] {
                return SharedImage::attach(connection, bytes);
            },
            m_displayOwner);
    }

    ~Stream() override { m_thread.stop(); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void setSourceRect(const QRectF& sourceRect) override
    {
        const std::scoped_lock lock(m_mutex);
        m_sourceRect = sourceRect;
    }

    void setFramesPerSecond(int framesPerSecond) override
    {
        const auto period = std::max(xcb_support::framePeriod(framesPerSecond), m_setup.period);
        m_period = period.count();
        m_thread.setPeriod(period);
    }

    // Makes the first pooled segments before the first frame where they are large (an 8K display's
    // only two) and has the server write a frame into each, with each page then touched here too: a
    // large segment first made, first written by the server or first read by the encoder on a turn
    // makes that turn late (an 8K display's is 133 MB, some 32 000 pages to fault in on each side,
    // 90 ms). Smaller ones, and the further ones, are made as they are wanted.
    void prepareSegments()
    {
        if (!m_segments || m_segmentBytes < kPreparedSegmentBytes) return;
        const QRect area = currentArea();
        if (!m_setup.root.pixels.contains(area)) return;
        m_segments->prepare(kPooledFramesLeast, [&](SharedImage& segment) {
            xcb_support::readIntoShared(m_display, m_display.root, area, *m_setup.root.layout, segment);
            touchPages(segment.data(), segment.size());
        });
    }

    // One frame, or none when the server does not give the pixels any more.
    std::optional<VideoSample> readFrame()
    {
        const QRect area = currentArea();
        VideoSample sample;
        sample.ptsNanoseconds = monotonicNanoseconds();
        sample.durationNanoseconds = m_period.load();
        sample.framesMissedBefore = m_thread.missedTurns();
        // The window's own pixels while its pixmap can be named; the screen's when it cannot (the
        // compositing manager has gone, the window is unmapped).
        std::optional<QImage> frame;
        if (m_segments && m_setup.root.pixels.contains(area)) {
            bool readFailed = false;
            QImage pooled =
                m_segments->frame([&](SharedImage& segment, QImageCleanupFunction release, void* info) {
                    const auto length = xcb_support::readIntoShared(m_display, m_display.root, area,
                                                                    *m_setup.root.layout, segment);
                    if (!length) {
                        readFailed = true;
                        return QImage();
                    }
                    return xcb_support::imageOverZPixmap(segment.data(), *length, area.width(), area.height(),
                                                         *m_setup.root.layout, release, info,
                                                         m_setup.colourOnly
                                                             ? xcb_support::UnusedByte::leftAsRead
                                                             : xcb_support::UnusedByte::madeOpaque);
                });
            if (readFailed) return std::nullopt;
            // Every segment is held by a frame still on its way: this turn goes unread, and the
            // sample without a frame stands for it.
            if (pooled.isNull() && m_segments->made() > 0) return sample;
            if (!pooled.isNull()) frame = std::move(pooled);
        }
        if (!frame && m_setup.window) frame = readWindow(*m_setup.window, area);
        if (!frame) frame = readPart(m_display.root, m_setup.root.pixels, *m_setup.root.layout, area);
        if (!frame) return std::nullopt;
        if (frame->format() != QImage::Format_RGB32) *frame = frame->convertToFormat(QImage::Format_RGB32);
        if (m_setup.showsCursor && m_setup.cursorImages) drawCursor(*frame, area.topLeft());
        sample.frame = std::move(*frame);
        return sample;
    }

    void run(ScreenFrameSource::FrameHandler onFrame, ScreenFrameSource::StopHandler onStopped,
             std::optional<VideoSample> first)
    {
        m_thread.run<VideoSample>(
            std::chrono::nanoseconds(m_period.load()), std::move(first), [this] { return readFrame(); },
            std::move(onFrame),
            [onStopped = std::move(onStopped)] {
                onStopped(QStringLiteral("the X server no longer gives the screen's pixels"));
            });
    }

private:
    // The root-window pixels the next frame covers.
    QRect currentArea()
    {
        QRectF sourceRect;
        {
            const std::scoped_lock lock(m_mutex);
            sourceRect = m_sourceRect;
        }
        return X11FrameGrabber::grabArea(m_setup.area.displayPixels, sourceRect, m_setup.scale,
                                         m_setup.output);
    }

    // Reads a byte of every page of `bytes`, so that its pages are mapped here before a frame's
    // reader (the encoder) wants them.
    static void touchPages(const std::uint8_t* bytes, std::size_t size)
    {
        const auto page = std::size_t(::sysconf(_SC_PAGESIZE));
        const auto* pages = static_cast<const volatile std::uint8_t*>(bytes);
        for (std::size_t at = 0; at < size; at += page)
            static_cast<void>(pages[at]);
    }

    // `area` (root-window pixels) of `drawable`, which covers `drawableArea` of the root window;
    // what lies outside it stays black. None when the server does not give the pixels.
    std::optional<QImage> readPart(xcb_drawable_t drawable, const QRect& drawableArea,
                                   const PixelLayout& layout, const QRect& area)
    {
        const QRect visible = area & drawableArea;
        QImage frame;
        // Made when first wanted where frames go over pooled segments (only an area reaching off
        // the screen is read this way then).
        if (!visible.isEmpty() && !m_shared)
            m_shared = SharedImage::attach(m_display.connection.get(), m_setup.partBytes);
        if (!visible.isEmpty() && !m_shared) return std::nullopt;
        if (!visible.isEmpty() &&
            !xcb_support::readSharedImage(m_display, drawable, visible.translated(-drawableArea.topLeft()),
                                          layout, *m_shared, frame))
            return std::nullopt;
        if (visible == area) return frame;
        QImage whole(m_setup.output, QImage::Format_RGB32);
        whole.fill(Qt::black);
        if (!frame.isNull()) {
            QPainter painter(&whole);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(visible.topLeft() - area.topLeft(), frame);
        }
        return whole;
    }

    // `area` of the window's pixmap, which the compositing manager keeps whole even where other
    // windows cover it. The pixmap is named afresh for each frame: a resized window gets a new one.
    std::optional<QImage> readWindow(const WindowPicture& window, const QRect& area)
    {
        xcb_connection_t* c = m_display.connection.get();
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        const auto named = xcb_composite_name_window_pixmap_checked(c, window.topLevel, pixmap);
        const auto geometryCookie = xcb_get_geometry(c, window.topLevel);
        const Owned<xcb_generic_error_t> failed(xcb_request_check(c, named));
        const auto geometry = xcb_support::take(xcb_get_geometry_reply, c, geometryCookie);
        if (failed) return std::nullopt;
        std::optional<QImage> frame;
        // The pixmap holds the border too, from the window's outer corner on.
        if (geometry && geometry->depth == window.layout.depth) {
            const int border = geometry->border_width;
            const QRect pixmapArea(geometry->x, geometry->y, geometry->width + 2 * border,
                                   geometry->height + 2 * border);
            frame = readPart(pixmap, pixmapArea, window.layout, area);
        }
        xcb_free_pixmap(c, pixmap);
        return frame;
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

    // Declared first: the segments are detached over it, so it closes last (after the last frame
    // over a pooled segment is gone, when that is later).
    std::shared_ptr<xcb_support::Display> m_displayOwner;
    xcb_support::Display& m_display;
    Setup m_setup;
    std::unique_ptr<SharedImage> m_shared;
    // Set where frames are handed on over the segments they were read into.
    std::shared_ptr<SegmentPool> m_segments;
    std::size_t m_segmentBytes = 0;
    std::mutex m_mutex;
    QRectF m_sourceRect;
    // The time between two frames now: the configuration's, or longer once a slower rate is asked for.
    std::atomic<std::int64_t> m_period;
    // Last: stops before the members it reads go.
    FrameThread m_thread;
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
    const auto area = resolve(*display, xcb_support::rootScreen(*display), target);
    if (!area) return std::unexpected(area.error());
    return area->sourceRect.size();
}

namespace {

// A stream of `target` that has read nothing yet and runs no thread.
std::expected<std::unique_ptr<Stream>, RecordingError>
makeStream(const QString& displayName, const ScreenCaptureTarget& target,
           const ScreenStreamConfiguration& configuration)
{
    auto display = connect(displayName);
    if (!display) return std::unexpected(display.error());
    xcb_connection_t* c = display->connection.get();
    const RootScreen root = xcb_support::rootScreen(*display);
    auto area = resolve(*display, root, target);
    if (!area) return std::unexpected(area.error());
    if (!root.layout)
        return std::unexpected(displayMissing(QStringLiteral("the screen's pixel format cannot be read")));
    if (configuration.outputPixels.isEmpty())
        return std::unexpected(displayMissing(QStringLiteral("the frames would be empty")));
    if (!xcb_support::offersSharedMemory(c))
        return std::unexpected(
            displayMissing(QStringLiteral("the X server offers no shared memory (MIT-SHM)")));
    std::optional<WindowPicture> window;
    if (target.kind == ScreenCaptureTarget::Kind::window) window = windowPicture(*display, target.id);
    // Room for the largest part of the root window (or of the window's pixmap, which may reach past
    // the screen) a frame can cover, wherever the area moves.
    const QSize most =
        window ? configuration.outputPixels : configuration.outputPixels.boundedTo(root.pixels.size());
    std::size_t lineBytes = xcb_support::bytesPerLine(*root.layout, most.width());
    if (window) lineBytes = std::max(lineBytes, xcb_support::bytesPerLine(window->layout, most.width()));
    const std::size_t partBytes = lineBytes * std::size_t(most.height());
    // Frames over pooled segments read nothing the converting way unless the area reaches off the
    // screen: a page is enough to learn whether the server reaches our memory (the segment is made
    // when first wanted).
    constexpr std::size_t kProbeBytes = 4096;
    const bool pooled = Stream::pooled(root, window);
    auto shared = SharedImage::attach(c, pooled ? kProbeBytes : partBytes);
    if (!shared)
        return std::unexpected(
            displayMissing(QStringLiteral("the X server cannot reach this program's shared memory")));
    if (pooled) shared.reset();

    bool cursorImages = false;
    if (configuration.showsCursor) {
        const auto* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
        cursorImages = xfixes && xfixes->present &&
                       Owned<xcb_xfixes_query_version_reply_t>(xcb_xfixes_query_version_reply(
                           c, xcb_xfixes_query_version(c, 4, 0), nullptr)) != nullptr;
    }
    Stream::Setup setup{.root = root,
                        .area = *area,
                        .scale = target.scale > 0 && std::isfinite(target.scale) ? target.scale : 1.0,
                        .output = configuration.outputPixels,
                        .period = xcb_support::framePeriod(configuration.framesPerSecond),
                        .showsCursor = configuration.showsCursor,
                        .cursorImages = cursorImages,
                        .colourOnly = configuration.colourOnly,
                        .window = window,
                        .partBytes = partBytes};
    return std::make_unique<Stream>(std::make_shared<xcb_support::Display>(std::move(*display)),
                                    std::move(setup), std::move(shared));
}

} // namespace

std::expected<std::unique_ptr<ScreenFrameStream>, RecordingError>
X11FrameGrabber::start(const ScreenCaptureTarget& target, const ScreenStreamConfiguration& configuration,
                       FrameHandler onFrame, StopHandler onStopped)
{
    auto stream = makeStream(m_display, target, configuration);
    if (!stream) return std::unexpected(stream.error());
    (*stream)->prepareSegments();
    std::optional<VideoSample> first = (*stream)->readFrame();
    if (!first)
        return std::unexpected(displayMissing(QStringLiteral("the X server refused to read the screen")));
    (*stream)->run(std::move(onFrame), std::move(onStopped), std::move(first));
    return std::move(*stream);
}

} // namespace tulvo
