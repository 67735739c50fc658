#pragma once

// The windows the selection overlay offers in window mode, and the one picked at a point. Rectangles
// are in the overlay's own coordinates (y down), in logical pixels.

#include <QRectF>

#include <cstdint>

namespace tulvo {

struct PickableWindow {
    std::uint32_t id = 0;
    std::int32_t pid = 0;
    // What the overlay treats as the window when hovering and picking: the part inside the overlay,
    // which may be tightened later to the window's opaque content.
    QRectF rect;
    // The whole window, unclipped.
    QRectF fullRect;

    bool operator==(const PickableWindow&) const = default;
};

struct WindowPick {
    std::uint32_t id = 0;
    QRectF rect;
    QRectF fullRect;
    // The window's place in the overlay's front-to-back list; 0 is the frontmost.
    int z = 0;

    bool operator==(const WindowPick&) const = default;
};

} // namespace tulvo
