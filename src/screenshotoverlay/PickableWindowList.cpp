#include "screenshotoverlay/PickableWindowList.h"

#include "capture/DisplaySpanningOverlays.h"

#include <limits>

namespace tulvo::PickableWindowList {

std::vector<PickableWindow> pickableWindows(const WindowList& list, const Context& context)
{
    const QRectF display(QPointF(0, 0), context.overlayFrame.size());
    std::vector<PickableWindow> windows;
    for (const WindowDescription& window : list) {
        if (!window.layer || *window.layer < WindowLevel::normal || *window.layer >= WindowLevel::screenSaver)
            continue;
        if (!window.ownerPID || *window.ownerPID < std::numeric_limits<std::int32_t>::min() ||
            *window.ownerPID > std::numeric_limits<std::int32_t>::max())
            continue;
        if (window.alpha && !(*window.alpha > minimumAlpha)) continue;
        if (!window.number || *window.number < 0 ||
            *window.number > std::numeric_limits<std::uint32_t>::max())
            continue;
        const auto number = static_cast<std::uint32_t>(*window.number);
        if (context.ownPID && *window.ownerPID == *context.ownPID && !context.ownPickableWindows.contains(number)) continue;
        if (!window.bounds) continue;
        if (*window.layer != WindowLevel::normal &&
            DisplaySpanningOverlays::spans(*window.bounds, context.displays))
            continue;
        const QRectF full = window.bounds->normalized().translated(-context.overlayFrame.topLeft());
        const QRectF visible = full.intersected(display);
        if (visible.width() < minimumSide || visible.height() < minimumSide) continue;
        windows.push_back(PickableWindow{.id = number,
                                         .pid = static_cast<std::int32_t>(*window.ownerPID),
                                         .rect = visible,
                                         .fullRect = full});
    }
    return windows;
}

} // namespace tulvo::PickableWindowList
