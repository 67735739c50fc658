#include "platform/x11/X11DisplayCapturer.h"

#include "core/Clock.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbImageConversion.h"
#include "platform/x11/XcbSharedImage.h"
#include "platform/x11/XcbSupport.h"

#include <xcb/randr.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

namespace tulvo {

// Named rather than anonymous: the capturer's state holds a layout.
namespace x11_display_grab {

using xcb_support::Owned;

using xcb_support::PixelLayout;

using xcb_support::rootPixelLayout;
using xcb_support::SharedImage;

constexpr std::uint32_t kAllPlanes = ~std::uint32_t(0);

// Segments and picture buffers are kept for the next grab, also from one capture session to the
// next: a fresh one costs a page fault per page on both sides, which is most of a grab's time, and
// the shortcut's frozen overlay waits for it. Where the server's pixels are already laid out as the
// picture's, the picture is made over its segment (no copy, no second frame), and the segment is
// idle again once the picture is let go of; otherwise the pixels are converted into a picture buffer
// and the segment is idle again at once.
// At most this many displays are counted on (a usual desk has one to four).
constexpr std::size_t kKeptSegments = 4;
// At most this many segments or picture buffers of each are kept: one per display, and one more per
// display for the pictures of a session still held while the next one grabs.
constexpr std::size_t kKeptImages = 2 * kKeptSegments;
// Only segments and picture buffers up to a 4K display's (3840x2160, 32 bits: 33 MB) are kept that
// way. An 8K display's is 133 MB: its picture buffer is not kept (a fresh one costs its grab about
// 120 ms), and neither is its segment once the session has let go of its picture, as the recording's
// segments from 32 MB on: kept, it would stay a whole frame beside the screenshot's ingest and text
// recognition that follow the session, for a fresh segment's page faults at the next 8K grab.
constexpr std::size_t kKeptBytes = std::size_t(3840) * 2160 * 4;
constexpr std::size_t kDroppedSegmentBytes = std::size_t(32) * 1024 * 1024;

// The idle segments. The pictures made over a segment share it: the last copy of such a picture
// hands its segment back, on whichever thread lets go of it, and frees it when the capturer is gone.
class SegmentPool {
public:
    // The smallest idle segment of at least `size` bytes, taken out so that this grab alone writes
    // into it; null when there is none.
    std::unique_ptr<SharedImage> take(std::size_t size)
    {
        std::lock_guard lock(m_mutex);
        auto best = m_idle.end();
        for (auto it = m_idle.begin(); it != m_idle.end(); ++it)
            if ((*it)->size() >= size && (best == m_idle.end() || (*it)->size() < (*best)->size())) best = it;
        if (best == m_idle.end()) return nullptr;
        auto segment = std::move(*best);
        m_idle.erase(best);
        return segment;
    }

    // Keeps an idle segment for a later grab while there is room for it, else frees it; a large
    // one is freed at once.
    void keep(std::unique_ptr<SharedImage> segment)
    {
        if (segment->size() >= kDroppedSegmentBytes) return;
        std::lock_guard lock(m_mutex);
        if (m_idle.size() < kKeptImages) m_idle.push_back(std::move(segment));
    }

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<SharedImage>> m_idle;
};

// What a picture over a segment holds until its last copy is gone: a picture may outlive the
// capturer, and the segment is detached on the connection, so the connection is held too (it goes
// last).
struct SegmentPicture {
    std::shared_ptr<X11Connection> connection;
    std::weak_ptr<SegmentPool> pool;
    std::unique_ptr<SharedImage> segment;
};

void releaseSegmentPicture(void* info)
{
    std::unique_ptr<SegmentPicture> picture(static_cast<SegmentPicture*>(info));
    if (const auto pool = picture->pool.lock()) pool->keep(std::move(picture->segment));
}

} // namespace x11_display_grab

using namespace x11_display_grab;

struct X11DisplayCapturer::State {
    std::shared_ptr<X11Connection> connection;
    xcb_window_t root = XCB_WINDOW_NONE;
    QSize rootSize;
    std::optional<PixelLayout> layout;
    bool randrMonitors = false;
    std::atomic<bool> sharedMemory = false;
    std::shared_ptr<const Clock> clock;
    ScaleOf scaleOf;
    GrabLog log;
    std::shared_ptr<SegmentPool> segments = std::make_shared<SegmentPool>();
    // Every picture buffer kept; one is free when nobody else holds it (the session let go of it).
    std::mutex imagesMutex;
    std::vector<QImage> images;

    std::unique_ptr<SharedImage> takeSegment(std::size_t size)
    {
        if (auto idle = segments->take(size)) return idle;
        return SharedImage::attach(connection->get(), size);
    }

    // A free buffer of that size, taken out of the kept ones so this grab alone writes into it; an
    // empty image (a new buffer is made) when none is free.
    QImage takeImage(QSize size)
    {
        std::lock_guard lock(imagesMutex);
        const auto free = std::ranges::find_if(
            images, [size](const QImage& image) { return image.size() == size && image.isDetached(); });
        if (free == images.end()) return {};
        QImage image = std::move(*free);
        images.erase(free);
        return image;
    }

    // Keeps the buffer of a grab's picture for a later grab (it becomes free once the picture is
    // let go of); buffers beyond the cap that nobody holds are dropped first.
    void keepImage(const QImage& image)
    {
        if (std::size_t(image.sizeInBytes()) > kKeptBytes) return;
        std::lock_guard lock(imagesMutex);
        if (images.size() >= kKeptImages) {
            const auto free =
                std::ranges::find_if(images, [](const QImage& kept) { return kept.isDetached(); });
            if (free == images.end()) return;
            images.erase(free);
        }
        images.push_back(image);
    }

    std::optional<QImage> pooledImage(const std::uint8_t* data, std::size_t length, const QRect& area)
    {
        QImage image = takeImage(area.size());
        if (!xcb_support::convertZPixmap(data, length, area.width(), area.height(), *layout, image))
            return std::nullopt;
        keepImage(image);
        return image;
    }

    std::optional<QImage> grabThroughSharedMemory(const QRect& area)
    {
        xcb_connection_t* c = connection->get();
        auto shared =
            takeSegment(xcb_support::bytesPerLine(*layout, area.width()) * std::size_t(area.height()));
        if (!shared) return std::nullopt;
        const auto reply =
            xcb_support::take(xcb_shm_get_image_reply, c,
                              xcb_shm_get_image(c, root, std::int16_t(area.x()), std::int16_t(area.y()),
                                                std::uint16_t(area.width()), std::uint16_t(area.height()),
                                                kAllPlanes, XCB_IMAGE_FORMAT_Z_PIXMAP, shared->segment(), 0));
        if (!reply || reply->depth != layout->depth) return std::nullopt;
        const std::size_t length = std::min<std::size_t>(reply->size, shared->size());
        if (xcb_support::pixelsAsInImage(*layout)) {
            auto picture =
                std::make_unique<SegmentPicture>(SegmentPicture{connection, segments, std::move(shared)});
            QImage image =
                xcb_support::imageOverZPixmap(picture->segment->data(), length, area.width(), area.height(),
                                              *layout, releaseSegmentPicture, picture.get());
            if (!image.isNull()) {
                // The picture holds it now.
                picture.release();
                return image;
            }
            shared = std::move(picture->segment);
        }
        auto image = pooledImage(shared->data(), length, area);
        segments->keep(std::move(shared));
        return image;
    }

    std::optional<QImage> grabThroughGetImage(const QRect& area)
    {
        xcb_connection_t* c = connection->get();
        const auto reply = xcb_support::take(
            xcb_get_image_reply, c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, std::int16_t(area.x()), std::int16_t(area.y()),
                          std::uint16_t(area.width()), std::uint16_t(area.height()), kAllPlanes));
        if (!reply || reply->depth != layout->depth) return std::nullopt;
        return pooledImage(xcb_get_image_data(reply.get()),
                           std::size_t(xcb_get_image_data_length(reply.get())), area);
    }

    std::optional<QImage> grabPixels(const QRect& pixels)
    {
        const QRect area = pixels & QRect(QPoint(0, 0), rootSize);
        if (!layout || area.isEmpty()) return std::nullopt;
        if (sharedMemory.load()) {
            if (auto image = grabThroughSharedMemory(area)) return image;
        }
        auto image = grabThroughGetImage(area);
        // Shared memory failed where a plain grab works: the server cannot reach our memory, and
        // trying again on every grab would only cost time.
        if (image) sharedMemory.store(false);
        return image;
    }
};

X11DisplayCapturer::X11DisplayCapturer(std::unique_ptr<State> state) : m_state(std::move(state)) {}

X11DisplayCapturer::~X11DisplayCapturer() = default;

std::expected<std::unique_ptr<X11DisplayCapturer>, X11Error>
X11DisplayCapturer::open(std::shared_ptr<X11Connection> connection, std::shared_ptr<const Clock> clock,
                         ScaleOf scaleOf, GrabLog log)
{
    auto state = std::make_unique<State>();
    state->root = connection->root();
    state->connection = std::move(connection);
    state->clock = std::move(clock);
    state->scaleOf = std::move(scaleOf);
    state->log = std::move(log);
    xcb_connection_t* c = state->connection->get();

    const xcb_setup_t* setup = xcb_get_setup(c);
    for (auto roots = xcb_setup_roots_iterator(setup); roots.rem > 0; xcb_screen_next(&roots)) {
        if (roots.data->root != state->root) continue;
        state->rootSize = QSize(roots.data->width_in_pixels, roots.data->height_in_pixels);
        state->layout = rootPixelLayout(setup, roots.data);
    }

    const auto* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr && randr->present) {
        const Owned<xcb_randr_query_version_reply_t> version(
            xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
        state->randrMonitors = version && (version->major_version > 1 ||
                                           (version->major_version == 1 && version->minor_version >= 5));
    }
    state->sharedMemory = xcb_support::offersSharedMemory(c);
    if (xcb_connection_has_error(c))
        return std::unexpected(X11Error{X11Error::Kind::noAnswer, state->connection->display()});
    return std::unique_ptr<X11DisplayCapturer>(new X11DisplayCapturer(std::move(state)));
}

bool X11DisplayCapturer::usesSharedMemory() const
{
    return m_state->sharedMemory.load();
}

std::vector<CaptureScreen> X11DisplayCapturer::screensOf(const std::vector<Monitor>& monitors, QSize rootSize,
                                                         const ScaleOf& scaleOf)
{
    const QRect root(QPoint(0, 0), rootSize);
    const auto screenOf = [&](std::uint32_t id, const QString& name, const QRect& pixels, bool primary) {
        double scale = scaleOf ? scaleOf(name) : 1.0;
        if (!std::isfinite(scale) || scale <= 0) scale = 1.0;
        const QSize logical(int(std::lround(pixels.width() / scale)),
                            int(std::lround(pixels.height() / scale)));
        return CaptureScreen{.displayID = id,
                             .name = name,
                             .frame = QRect(pixels.topLeft(), logical),
                             .pixelFrame = pixels,
                             .scale = scale,
                             .primary = primary};
    };
    std::vector<CaptureScreen> screens;
    for (const Monitor& monitor : monitors) {
        const QRect pixels = monitor.pixels & root;
        if (pixels.isEmpty()) continue;
        screens.push_back(screenOf(monitor.id, monitor.name, pixels, monitor.primary));
    }
    if (screens.empty() && !root.isEmpty()) screens.push_back(screenOf(0, QString(), root, true));
    return screens;
}

std::vector<CaptureScreen> X11DisplayCapturer::screens()
{
    xcb_connection_t* c = m_state->connection->get();
    std::vector<Monitor> monitors;
    if (m_state->randrMonitors) {
        const Owned<xcb_randr_get_monitors_reply_t> reply(
            xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, m_state->root, 1), nullptr));
        if (reply) {
            std::vector<xcb_get_atom_name_cookie_t> names;
            for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
                 xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t* info = it.data;
                monitors.push_back(Monitor{.id = info->name,
                                           .name = {},
                                           .pixels = QRect(info->x, info->y, info->width, info->height),
                                           .primary = info->primary != 0});
                names.push_back(xcb_get_atom_name(c, info->name));
            }
            for (std::size_t i = 0; i < names.size(); ++i) {
                const Owned<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(c, names[i], nullptr));
                if (name)
                    monitors[i].name = QString::fromUtf8(xcb_get_atom_name_name(name.get()),
                                                         xcb_get_atom_name_name_length(name.get()));
            }
        }
    }
    if (xcb_connection_has_error(c)) return {};
    auto screens = screensOf(monitors, m_state->rootSize, m_state->scaleOf);
    return screens;
}

std::optional<QPoint> X11DisplayCapturer::pointerLocation()
{
    xcb_connection_t* c = m_state->connection->get();
    const Owned<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, m_state->root), nullptr));
    if (!reply || !reply->same_screen) return std::nullopt;
    return QPoint(reply->root_x, reply->root_y);
}

std::vector<DisplayGrab> X11DisplayCapturer::grab(const std::vector<CaptureScreen>& targets)
{
    std::vector<DisplayGrab> grabs(targets.size());
    if (targets.empty()) return grabs;
    // Each grab writes only its own entry.
    const auto grabOne = [this, &targets, &grabs](std::size_t i) {
        const double started = m_state->clock->uptime();
        auto image = m_state->grabPixels(targets[i].pixelFrame);
        grabs[i].milliseconds = (m_state->clock->uptime() - started) * 1000.0;
        if (image) grabs[i].capture = capturedDisplay(std::move(*image), targets[i]);
    };
    {
        std::vector<std::jthread> others;
        others.reserve(targets.size() - 1);
        for (std::size_t i = 1; i < targets.size(); ++i)
            others.emplace_back(grabOne, i);
        grabOne(0);
    }
    if (m_state->log) m_state->log(displayGrabLine(targets, grabs));
    return grabs;
}

} // namespace tulvo
