#pragma once

// One pixel of what an X screen shows, read from its root window.

#include <xcb/xcb.h>

#include <QPoint>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace tulvo::testing {

// The pixel at `point` of `root` as 0xRRGGBB; none when it cannot be read.
inline std::optional<std::uint32_t> screenPixel(xcb_connection_t* connection, xcb_window_t root, QPoint point)
{
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root,
                                          std::int16_t(point.x()), std::int16_t(point.y()), 1, 1, ~0u),
                            nullptr);
    if (!reply) return std::nullopt;
    std::optional<std::uint32_t> pixel;
    if (xcb_get_image_data_length(reply) >= 4)
        pixel = *reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply)) & 0xFFFFFF;
    std::free(reply);
    return pixel;
}

} // namespace tulvo::testing
