#include "platform/x11/X11WindowCapturer.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbImageConversion.h"
#include "platform/x11/XcbSupport.h"

#include <xcb/composite.h>
#include <xcb/xcb.h>

namespace tulvo {

namespace x11_window_capturer_detail {

using xcb_support::Owned;
using xcb_support::take;

constexpr int kMaxFrameDepth = 16;
// Naming a window's pixmap came with this version.
constexpr std::uint32_t kCompositeMajor = 0;
constexpr std::uint32_t kCompositeMinor = 2;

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
    const xcb_setup_t* setup = xcb_get_setup(conn);
    const xcb_visualtype_t* visual = xcb_support::findVisual(setup, attributes->visual);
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
                if (const auto layout = xcb_support::pixelLayout(setup, *visual, reply->depth))
                    image = xcb_support::imageFromZPixmap(xcb_get_image_data(reply.get()),
                                                          std::size_t(xcb_get_image_data_length(reply.get())),
                                                          geometry->width, geometry->height, *layout);
            }
        }
        std::free(xcb_request_check(conn, xcb_free_pixmap_checked(conn, pixmap)));
    }
    if (redirected) release(frame);
    return image;
}

} // namespace tulvo
