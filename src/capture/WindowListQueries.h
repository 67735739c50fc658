#pragma once

// The questions a screenshot session asks of the window list before it shows its overlays: is
// another application's menu open, which windows are its open menus, which windows float above the
// normal ones, which window is in front and which lies under the pointer. Pure over the list it is
// given (read once per session), so any thread may ask. The program's own windows never count: they
// are recognised by `ownPID`, the caller's process id.
//
// The list, the display frames and the pointer share one space: the root window's, y down. So the
// window under the pointer is the one whose rectangle holds it with its top and left edges but not
// its bottom and right ones (the pointer on the row just below a window is not over it).

#include "platform/WindowListing.h"

#include <QImage>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tulvo {

class WindowImageCapturing;

namespace WindowListQueries {

// A window whose opacity is at most this is treated as invisible.
inline constexpr double kInvisibleAlpha = 0.05;
// Floating windows smaller than this in either direction are not offered as panels.
inline constexpr double kMinimumPanelSide = 50.0;

// Whether another process shows a menu (a window at the pop-up menu level or above, below the
// screen saver's).
bool hasOpenMenu(const WindowList& windows, std::int64_t ownPID);

// The windows of other processes' open menus, in list order.
std::vector<std::uint32_t> openMenuWindowIDs(const WindowList& windows, std::int64_t ownPID);

// Other processes' floating windows (above normal windows, below menus, not docks) that are
// visible, at least 50 x 50 and do not cover any of `displays` (the frames of the active displays),
// in list order.
std::vector<std::uint32_t> elevatedPanelWindowIDs(const WindowList& windows, std::int64_t ownPID,
                                                  const std::vector<QRectF>& displays);

// The frontmost normal window of another process.
std::optional<std::uint32_t> frontmostWindowID(const WindowList& windows, std::int64_t ownPID);

// The frontmost visible normal window of another process under `pointer`.
std::optional<std::uint32_t> windowUnderCursor(const WindowList& windows, std::int64_t ownPID,
                                               QPointF pointer);

// The pictures of the windows `ids`, taken in parallel; blocks until all are done. A window whose
// picture cannot be taken (it closed meanwhile) is missing from the map.
std::map<std::uint32_t, QImage> captureWindowsConcurrently(const std::vector<std::uint32_t>& ids,
                                                           WindowImageCapturing& capturer);

} // namespace WindowListQueries

} // namespace tulvo
