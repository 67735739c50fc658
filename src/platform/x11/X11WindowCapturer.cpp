#include "platform/x11/X11WindowCapturer.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbSupport.h"

#include <QColorSpace>

#include <xcb/composite.h>
#include <xcb/xcb.h>

#include <bit>
#include <cstring>

namespace tulvo {

namespace x11_window_capturer_detail {

using xcb_support::Owned;

constexpr int kMaxFrameDepth = 16;
// Naming a window's pixmap came with this version.
constexpr std::uint32_t kCompositeMajor = 0;
constexpr std::uint32_t kCompositeMinor = 2;

template <typename Reply, typename Cookie>
Owned<Reply> take(Reply* (*read)(xcb_connection_t*, Cookie, xcb_generic_error_t**), xcb_connection_t* conn,
                  Cookie cookie)
{
    xcb_generic_error_t* error = nullptr;
    Owned<Reply> reply(read(conn, cookie, &error));
    std::free(error);
    return reply;
}

bool succeeded(xcb_connection_t* conn, xcb_void_cookie_t cookie)
{
    Owned<xcb_generic_error_t> error(xcb_request_check(conn, cookie));
    return !error;
}

// The child of the root that holds `window`; none when the window is gone.
xcb_window_t topLevel(xcb_connection_t* conn, xcb_window_t root, xcb_window_t window)
{
    for (int depth = 0; depth < kMaxFrameDepth; ++depth) {
        const auto tree = take(xcb_query_tree_reply, conn, xcb_query_tree(conn, window));
        if (!tree || tree->parent == XCB_WINDOW_NONE) return XCB_WINDOW_NONE;
        if (tree->parent == root) return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

const xcb_visualtype_t* findVisual(const xcb_setup_t* setup, xcb_visualid_t id)
{
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem;
             xcb_depth_next(&depths))
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
                 xcb_visualtype_next(&visuals))
                if (visuals.data->visual_id == id) return visuals.data;
    return nullptr;
}

int bitsPerPixel(const xcb_setup_t* setup, std::uint8_t depth)
{
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
        if (formats.data->depth == depth) return formats.data->bits_per_pixel;
    return 0;
}

// One colour channel of a pixel, scaled to 8 bits.
std::uint32_t channel(std::uint32_t pixel, std::uint32_t mask)
{
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const std::uint32_t value = (pixel & mask) >> shift;
    return bits >= 8 ? value >> (bits - 8) : value * 255 / ((1u << bits) - 1);
}

// A ZPixmap image of 32 bits per pixel as a QImage; depth 32 carries (premultiplied) alpha, the
// others are opaque. Null for layouts other than 32 bits per pixel.
QImage toImage(const xcb_setup_t* setup, const xcb_get_image_reply_t* reply, const xcb_visualtype_t& visual,
               int width, int height)
{
    if (bitsPerPixel(setup, reply->depth) != 32 || width <= 0 || height <= 0) return {};
    const int length = xcb_get_image_data_length(reply);
    const std::size_t stride = std::size_t(length) / std::size_t(height);
    if (stride < std::size_t(width) * 4) return {};
    const bool withAlpha = reply->depth == 32;
    QImage image(width, height, withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull()) return {};
    const std::uint8_t* data = xcb_get_image_data(reply);
    const bool serverLittleEndian = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    const bool nativeLayout = serverLittleEndian == (std::endian::native == std::endian::little) &&
                              visual.red_mask == 0xff0000 && visual.green_mask == 0xff00 &&
                              visual.blue_mask == 0xff;
    const std::uint32_t alphaMask = ~(visual.red_mask | visual.green_mask | visual.blue_mask);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = data + std::size_t(y) * stride;
        auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        if (nativeLayout) {
            std::memcpy(out, row, std::size_t(width) * 4);
            // The byte above a 24-bit colour is undefined: make it opaque.
            if (!withAlpha)
                for (int x = 0; x < width; ++x)
                    out[x] |= 0xff000000u;
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* b = row + std::size_t(x) * 4;
            const std::uint32_t pixel = serverLittleEndian
                                            ? std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                                  std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24
                                            : std::uint32_t(b[3]) | std::uint32_t(b[2]) << 8 |
                                                  std::uint32_t(b[1]) << 16 | std::uint32_t(b[0]) << 24;
            const std::uint32_t alpha = withAlpha ? channel(pixel, alphaMask) : 0xff;
            out[x] = alpha << 24 | channel(pixel, visual.red_mask) << 16 |
                     channel(pixel, visual.green_mask) << 8 | channel(pixel, visual.blue_mask);
        }
    }
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return image;
}

} // namespace x11_window_capturer_detail

X11WindowCapturer::X11WindowCapturer(std::shared_ptr<X11Connection> connection)
    : m_connection(std::move(connection))
{
    using namespace x11_window_capturer_detail;
    if (!m_connection || m_connection->hasError()) return;
    xcb_connection_t* conn = m_connection->get();
    const xcb_query_extension_reply_t* composite = xcb_get_extension_data(conn, &xcb_composite_id);
    if (!composite || !composite->present) return;
    const auto version = take(xcb_composite_query_version_reply, conn,
                              xcb_composite_query_version(conn, kCompositeMajor, kCompositeMinor));
    m_available =
        version && (version->major_version > kCompositeMajor ||
                    (version->major_version == kCompositeMajor && version->minor_version >= kCompositeMinor));
}

bool X11WindowCapturer::redirect(std::uint32_t frame)
{
    std::lock_guard guard(m_mutex);
    int& grabs = m_redirected[frame];
    if (grabs == 0) {
        xcb_connection_t* conn = m_connection->get();
        // Automatic: the server still shows the window itself; it only keeps the window's pixels in a
        // pixmap of its own while redirected.
        if (!x11_window_capturer_detail::succeeded(
                conn, xcb_composite_redirect_window_checked(conn, frame, XCB_COMPOSITE_REDIRECT_AUTOMATIC))) {
            m_redirected.erase(frame);
            return false;
        }
    }
    ++grabs;
    return true;
}

void X11WindowCapturer::release(std::uint32_t frame)
{
    std::lock_guard guard(m_mutex);
    const auto it = m_redirected.find(frame);
    if (it == m_redirected.end() || --it->second > 0) return;
    m_redirected.erase(it);
    xcb_connection_t* conn = m_connection->get();
    // Checked, so that the error for a window that has gone meanwhile comes back here instead of the
    // event stream.
    std::free(xcb_request_check(
        conn, xcb_composite_unredirect_window_checked(conn, frame, XCB_COMPOSITE_REDIRECT_AUTOMATIC)));
}

std::optional<QImage> X11WindowCapturer::captureWindow(std::uint32_t windowID)
{
    using namespace x11_window_capturer_detail;
    if (!m_available || m_connection->hasError()) return std::nullopt;
    xcb_connection_t* conn = m_connection->get();
    const xcb_window_t frame = topLevel(conn, m_connection->root(), windowID);
    if (frame == XCB_WINDOW_NONE) return std::nullopt;
    const auto attributes =
        take(xcb_get_window_attributes_reply, conn, xcb_get_window_attributes(conn, frame));
    // An unmapped window has no pixels to give.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
    const xcb_visualtype_t* visual = findVisual(xcb_get_setup(conn), attributes->visual);
    if (!visual) return std::nullopt;

    // A compositing manager has redirected every window already; ours then only adds a hold on it.
    const bool redirected = redirect(frame);
    std::optional<QImage> image;
    const xcb_pixmap_t pixmap = xcb_generate_id(conn);
    if (succeeded(conn, xcb_composite_name_window_pixmap_checked(conn, frame, pixmap))) {
        if (const auto geometry = take(xcb_get_geometry_reply, conn, xcb_get_geometry(conn, pixmap))) {
            const auto reply = take(xcb_get_image_reply, conn,
                                    xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0,
                                                  geometry->width, geometry->height, ~0u));
            if (reply) {
                QImage converted =
                    toImage(xcb_get_setup(conn), reply.get(), *visual, geometry->width, geometry->height);
                if (!converted.isNull()) image = std::move(converted);
            }
        }
        std::free(xcb_request_check(conn, xcb_free_pixmap_checked(conn, pixmap)));
    }
    if (redirected) release(frame);
    return image;
}

} // namespace tulvo
