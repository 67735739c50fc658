#pragma once

// The windows an overlay offers for picking, from the desktop's window list: those of other
// programs (and the program's own windows that may be captured) that are shown, normal or floating
// but below the screen saver, not nearly transparent, not a floating layer over a whole display, and
// of which at least 12 by 12 pixels lie on the overlay's display.
//
// Rectangles come in the root window's space and go out in the overlay's own (origin at its
// display's top-left corner, y down), in logical pixels. Pure; any thread.

#include "capture/PickableWindow.h"
// The window list as the overlays are handed it (WindowList, WindowLevel).
#include "capture/ScreenshotOverlay.h"

#include <QRectF>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace tulvo {

namespace PickableWindowList {

// A window shows at least this much of itself on the display to be offered.
inline constexpr double minimumSide = 12;
// Windows more transparent than this are not offered.
inline constexpr double minimumAlpha = 0.05;

struct Context {
    // The overlay's display, in the root window's space.
    QRectF overlayFrame;
    // The program's own process and those of its windows that may be picked (shown, visible to
    // other programs' captures, and no capture chrome). Without a process no window is told apart
    // as the program's own.
    std::optional<std::int64_t> ownPID;
    std::set<std::uint32_t> ownPickableWindows;
    // The frames of the active displays, for telling windows that cover a whole display.
    std::vector<QRectF> displays;
};

// The pickable windows of `list`, in its order (front to back): `rect` the part on the display,
// `fullRect` the whole window, both in the overlay's coordinates.
std::vector<PickableWindow> pickableWindows(const WindowList& list, const Context& context);

} // namespace PickableWindowList

} // namespace tulvo
