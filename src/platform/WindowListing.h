#pragma once

// The windows on screen, front to back, as a screenshot session asks for them once before it shows
// its overlays: which other application has a menu open, which windows float above the others, which
// window is in front and which lies under the pointer. Positions are in the root window's space in
// logical pixels (origin at the top-left corner of the screen, y down).

#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

// Where a window sits in the stacking, as levels: a window of a higher level is always in front of
// one of a lower level. Normal application windows have level 0.
namespace WindowLevel {
// The desktop's own window (its icons and background).
inline constexpr int desktop = -2147483623;
inline constexpr int normal = 0;
// Windows kept above the others (a "keep above" dialog or tool window).
inline constexpr int floating = 3;
// Panels and docks of the desktop.
inline constexpr int dock = 20;
// Open menus, pop-ups and tooltips.
inline constexpr int popUpMenu = 101;
inline constexpr int screenSaver = 1000;
} // namespace WindowLevel

// One window as the window list describes it. A field is empty when the window does not tell it;
// whoever needs a field skips the windows without it.
struct WindowDescription {
    // WindowLevel.
    std::optional<int> layer;
    std::optional<std::int64_t> ownerPID;
    // The X window id (of the application's window, not of its frame); wide enough to hold ids that
    // are not valid window numbers.
    std::optional<std::int64_t> number;
    // Opacity from 0 to 1.
    std::optional<double> alpha;
    // The window with its frame (title bar, borders), in the root window's space.
    std::optional<QRectF> bounds;
    QString title;

    bool operator==(const WindowDescription&) const = default;
};

using WindowList = std::vector<WindowDescription>;

// Any thread.
class WindowListing {
public:
    virtual ~WindowListing() = default;

    // The visible windows, the frontmost first; empty when the desktop cannot tell.
    virtual WindowList onScreenWindows() = 0;

protected:
    WindowListing() = default;
    WindowListing(const WindowListing&) = default;
    WindowListing& operator=(const WindowListing&) = default;
};

} // namespace tulvo
