#include "capture/DisplaySpanningOverlays.h"

#include "platform/DisplayCapturing.h"

#include <algorithm>

namespace tulvo::DisplaySpanningOverlays {

namespace {
// How much of a display's width and height a window must cover to count as spanning it.
constexpr double kSpanningShare = 0.9;
} // namespace

std::vector<QRectF> activeDisplayBounds(DisplayCapturing& capturer)
{
    std::vector<QRectF> bounds;
    for (const CaptureScreen& screen : capturer.screens())
        bounds.emplace_back(screen.frame);
    return bounds;
}

bool spans(const QRectF& rect, const std::vector<QRectF>& displays)
{
    return std::ranges::any_of(displays, [&](const QRectF& display) {
        return rect.width() >= kSpanningShare * display.width() &&
               rect.height() >= kSpanningShare * display.height();
    });
}

} // namespace tulvo::DisplaySpanningOverlays
