#include "scrollcapture/ScrollDriver.h"

#include "platform/ScrollWheelPosting.h"
#include "platform/WindowListing.h"

#include <algorithm>
#include <limits>

namespace tulvo {

ScrollWheelInjector::ScrollWheelInjector(ScrollWheelPosting& poster) : m_poster(poster) {}

bool ScrollWheelInjector::canPost() const
{
    return m_poster.canPost();
}

void ScrollWheelInjector::warpPointer(QPoint point) const
{
    m_poster.warpPointer(point);
}

int ScrollWheelInjector::wheelDelta(std::int64_t lines)
{
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    // Negating the lowest 64-bit value would overflow: saturate first.
    return static_cast<int>(-std::clamp(lines, -highest, -lowest));
}

void ScrollWheelInjector::postLines(int lines, QPoint point, const ScrollDelivery& delivery) const
{
    if (lines == 0) return;
    const auto* process = std::get_if<ScrollDelivery::Pid>(&delivery.target);
    m_poster.postWheel(wheelDelta(lines), point,
                       process ? std::optional<std::int32_t>(process->pid) : std::nullopt);
}

namespace {

std::optional<std::int32_t> asProcessID(const std::optional<std::int64_t>& owner)
{
    if (!owner || *owner < std::numeric_limits<std::int32_t>::min() ||
        *owner > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*owner);
}

// Whether the point lies in the rectangle, its left and top edges included and its right and bottom
// edges not, so that two windows side by side never both hold a point.
bool holds(const QRectF& bounds, QPoint point)
{
    return point.x() >= bounds.left() && point.x() < bounds.left() + bounds.width() &&
           point.y() >= bounds.top() && point.y() < bounds.top() + bounds.height();
}

} // namespace

ScrollTargetResolver::ScrollTargetResolver(WindowListing& windows, std::int32_t ownPID)
    : m_windows(windows), m_ownPID(ownPID)
{
}

std::optional<std::int32_t> ScrollTargetResolver::ownerPID(std::uint32_t windowID) const
{
    for (const WindowDescription& window : m_windows.onScreenWindows()) {
        if (window.number == std::int64_t{windowID}) return asProcessID(window.ownerPID);
    }
    return std::nullopt;
}

std::optional<std::int32_t> ScrollTargetResolver::ownerPIDAtPoint(QPoint point) const
{
    for (const WindowDescription& window : m_windows.onScreenWindows()) {
        if (!window.layer || !window.ownerPID || !window.bounds) continue;
        if (*window.layer != WindowLevel::normal) continue;
        const auto owner = asProcessID(window.ownerPID);
        if (!owner || *owner == m_ownPID) continue;
        if (holds(*window.bounds, point)) return owner;
    }
    return std::nullopt;
}

} // namespace tulvo
