#include "capture/WindowListQueries.h"

#include "capture/DisplaySpanningOverlays.h"
#include "platform/WindowImageCapturing.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>

namespace tulvo::WindowListQueries {

namespace window_list_queries_detail {

// The window number as an X window id; none when it is missing or does not fit 32 bits.
std::optional<std::uint32_t> windowNumber(const WindowDescription& window)
{
    if (!window.number || *window.number < 0 || *window.number > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(*window.number);
}

bool ownedByOthers(const WindowDescription& window, std::int64_t ownPID)
{
    return window.ownerPID && *window.ownerPID != ownPID;
}

bool isOpenMenu(const WindowDescription& window, std::int64_t ownPID)
{
    return window.layer && *window.layer >= WindowLevel::popUpMenu &&
           *window.layer < WindowLevel::screenSaver && ownedByOthers(window, ownPID);
}

// A window that tells no opacity is visible.
bool isVisible(const WindowDescription& window)
{
    return !window.alpha || *window.alpha > kInvisibleAlpha;
}

} // namespace window_list_queries_detail

using namespace window_list_queries_detail;

bool hasOpenMenu(const WindowList& windows, std::int64_t ownPID)
{
    return std::ranges::any_of(windows,
                               [ownPID](const WindowDescription& w) { return isOpenMenu(w, ownPID); });
}

std::vector<std::uint32_t> openMenuWindowIDs(const WindowList& windows, std::int64_t ownPID)
{
    std::vector<std::uint32_t> ids;
    for (const WindowDescription& window : windows) {
        const auto number = windowNumber(window);
        if (number && isOpenMenu(window, ownPID)) ids.push_back(*number);
    }
    return ids;
}

std::vector<std::uint32_t> elevatedPanelWindowIDs(const WindowList& windows, std::int64_t ownPID,
                                                  const std::vector<QRectF>& displays)
{
    std::vector<std::uint32_t> ids;
    for (const WindowDescription& window : windows) {
        if (!window.layer || *window.layer <= WindowLevel::normal ||
            *window.layer >= WindowLevel::popUpMenu || *window.layer == WindowLevel::dock)
            continue;
        if (!ownedByOthers(window, ownPID) || !isVisible(window) || !window.bounds) continue;
        const QRectF& bounds = *window.bounds;
        if (bounds.width() < kMinimumPanelSide || bounds.height() < kMinimumPanelSide) continue;
        if (DisplaySpanningOverlays::spans(bounds, displays)) continue;
        if (const auto number = windowNumber(window)) ids.push_back(*number);
    }
    return ids;
}

std::optional<std::uint32_t> frontmostWindowID(const WindowList& windows, std::int64_t ownPID)
{
    for (const WindowDescription& window : windows) {
        if (window.layer != WindowLevel::normal || !ownedByOthers(window, ownPID)) continue;
        if (const auto number = windowNumber(window)) return number;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> windowUnderCursor(const WindowList& windows, std::int64_t ownPID,
                                               QPointF pointer)
{
    for (const WindowDescription& window : windows) {
        if (window.layer != WindowLevel::normal || !ownedByOthers(window, ownPID) || !isVisible(window))
            continue;
        const auto number = windowNumber(window);
        if (!number || !window.bounds) continue;
        const QRectF r = window.bounds->normalized();
        if (pointer.x() >= r.left() && pointer.x() < r.right() && pointer.y() >= r.top() &&
            pointer.y() < r.bottom())
            return number;
    }
    return std::nullopt;
}

std::map<std::uint32_t, QImage> captureWindowsConcurrently(const std::vector<std::uint32_t>& ids,
                                                           WindowImageCapturing& capturer)
{
    std::map<std::uint32_t, QImage> images;
    if (ids.empty()) return images;
    // Threads of its own rather than the shared background executor: callers already run on that
    // executor, and waiting there for tasks queued behind them could stall it. One slot per id, each
    // written by exactly one worker; read only after every worker has ended.
    std::vector<std::optional<QImage>> slots(ids.size());
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        for (std::size_t i = next++; i < ids.size(); i = next++)
            slots[i] = capturer.captureWindow(ids[i]);
    };
    const std::size_t workers =
        std::min<std::size_t>(ids.size(), std::max(1u, std::thread::hardware_concurrency()));
    {
        std::vector<std::jthread> threads;
        threads.reserve(workers - 1);
        for (std::size_t i = 1; i < workers; ++i)
            threads.emplace_back(work);
        work();
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (slots[i] && !slots[i]->isNull()) images[ids[i]] = std::move(*slots[i]);
    }
    return images;
}

} // namespace tulvo::WindowListQueries
