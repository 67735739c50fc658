#include "platform/x11/X11ScrollWheelPoster.h"

#include "platform/WindowListing.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/XcbSupport.h"

#include <xcb/xtest.h>

#include <cmath>
#include <cstdlib>

namespace tulvo {

namespace x11_scroll_wheel {

// The core protocol's wheel buttons.
constexpr std::uint8_t kWheelUp = 4;
constexpr std::uint8_t kWheelDown = 5;
// Windows nest only so deep; a deeper chain means something is wrong.
constexpr int kMaxNesting = 64;

QPoint devicePixels(QPoint point, double scale)
{
    return {static_cast<int>(std::lround(point.x() * scale)),
            static_cast<int>(std::lround(point.y() * scale))};
}

// Whether the bounds hold the point, left and top edges included, right and bottom ones not.
bool holds(const QRectF& bounds, QPoint point)
{
    return point.x() >= bounds.left() && point.x() < bounds.left() + bounds.width() &&
           point.y() >= bounds.top() && point.y() < bounds.top() + bounds.height();
}

} // namespace x11_scroll_wheel

using namespace x11_scroll_wheel;

X11ScrollWheelPoster::X11ScrollWheelPoster(std::shared_ptr<X11Connection> connection,
                                           std::shared_ptr<WindowListing> windows, double scale)
    : m_connection(std::move(connection)), m_windows(std::move(windows)), m_scale(scale > 0 ? scale : 1.0)
{
}

bool X11ScrollWheelPoster::canPost()
{
    xcb_connection_t* c = m_connection->get();
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c, &xcb_test_id);
    if (!xtest || !xtest->present) return false;
    const auto version = xcb_support::take(xcb_test_get_version_reply, c, xcb_test_get_version(c, 2, 2));
    return version != nullptr;
}

void X11ScrollWheelPoster::warpPointer(QPoint point)
{
    xcb_connection_t* c = m_connection->get();
    const QPoint at = devicePixels(point, m_scale);
    xcb_warp_pointer(c, XCB_WINDOW_NONE, m_connection->root(), 0, 0, 0, 0, std::int16_t(at.x()),
                     std::int16_t(at.y()));
    xcb_flush(c);
}

std::optional<std::uint32_t> X11ScrollWheelPoster::targetWindow(std::int32_t process, QPoint point)
{
    std::optional<xcb_window_t> top;
    for (const WindowDescription& window : m_windows->onScreenWindows()) {
        if (window.ownerPID != std::int64_t{process} || !window.number || !window.bounds) continue;
        if (!holds(*window.bounds, point)) continue;
        top = static_cast<xcb_window_t>(*window.number);
        break;
    }
    if (!top) return std::nullopt;
    xcb_connection_t* c = m_connection->get();
    const QPoint at = devicePixels(point, m_scale);
    xcb_window_t inner = *top;
    for (int depth = 0; depth < kMaxNesting; ++depth) {
        const auto reply =
            xcb_support::take(xcb_translate_coordinates_reply, c,
                              xcb_translate_coordinates(c, m_connection->root(), inner, std::int16_t(at.x()),
                                                        std::int16_t(at.y())));
        if (!reply) return std::nullopt;
        if (reply->child == XCB_WINDOW_NONE) return inner;
        inner = reply->child;
    }
    return inner;
}

void X11ScrollWheelPoster::postWheel(int wheelDelta, QPoint point, std::optional<std::int32_t> process)
{
    if (wheelDelta == 0) return;
    xcb_connection_t* c = m_connection->get();
    const std::uint8_t button = wheelDelta > 0 ? kWheelUp : kWheelDown;
    const long clicks = std::labs(static_cast<long>(wheelDelta));
    if (!process) {
        for (long i = 0; i < clicks; ++i) {
            xcb_test_fake_input(c, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
            xcb_test_fake_input(c, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        }
        xcb_flush(c);
        return;
    }
    const std::optional<std::uint32_t> target = targetWindow(*process, point);
    if (!target) return;
    const QPoint at = devicePixels(point, m_scale);
    const auto local =
        xcb_support::take(xcb_translate_coordinates_reply, c,
                          xcb_translate_coordinates(c, m_connection->root(), *target, std::int16_t(at.x()),
                                                    std::int16_t(at.y())));
    if (!local) return;
    for (long i = 0; i < clicks; ++i) {
        for (const bool press : {true, false}) {
            // SendEvent takes the 32 bytes of a core event.
            xcb_button_press_event_t event{};
            event.response_type = press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
            event.detail = button;
            event.time = XCB_CURRENT_TIME;
            event.root = m_connection->root();
            event.event = *target;
            event.child = XCB_WINDOW_NONE;
            event.root_x = std::int16_t(at.x());
            event.root_y = std::int16_t(at.y());
            event.event_x = local->dst_x;
            event.event_y = local->dst_y;
            event.same_screen = 1;
            xcb_send_event(c, 1, *target, press ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE,
                           reinterpret_cast<const char*>(&event));
        }
    }
    xcb_flush(c);
}

} // namespace tulvo
