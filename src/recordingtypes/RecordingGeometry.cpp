#include "recordingtypes/RecordingGeometry.h"

#include <algorithm>
#include <cmath>

namespace tulvo::RecordingGeometry {

int evenPixels(double points, double scale)
{
    const double rounded = std::round(points * scale); // halves away from zero
    // Below 3 (including negative, and NaN, which compares false) only the minimum is even and
    // non-zero.
    if (!(rounded >= kMinimumPixels + 1)) return kMinimumPixels;
    // Beyond what an int holds no encoder goes; keep the largest even int rather than overflow.
    constexpr double kLargest = 2147483646.0;
    const auto pixels = static_cast<long long>(std::min(rounded, kLargest));
    return static_cast<int>(pixels & ~1LL);
}

QSize moviePixels(const QSize& pixels)
{
    const double area = double(pixels.width()) * pixels.height();
    if (!(area > double(kLargestMoviePixels))) return pixels;
    const double factor = std::sqrt(double(kLargestMoviePixels) / area);
    // Rounded down to even: the result never goes over the limit.
    const auto even = [factor](int side) { return std::max(kMinimumPixels, int(std::floor(side * factor)) & ~1); };
    return {even(pixels.width()), even(pixels.height())};
}

QRectF sourceRect(const QRectF& globalRect, const QRectF& screenFrame)
{
    return {globalRect.x() - screenFrame.x(), globalRect.y() - screenFrame.y(), globalRect.width(),
            globalRect.height()};
}

QRectF movedRegion(const QRectF& rect, const QSizeF& delta, const QRectF& bounds)
{
    // The lower bound is applied last, so it wins when the region does not fit.
    const double x = std::max(bounds.left(),
                              std::min(bounds.right() - rect.width(), std::round(rect.x() + delta.width())));
    const double y = std::max(
        bounds.top(), std::min(bounds.bottom() - rect.height(), std::round(rect.y() + delta.height())));
    return {x, y, rect.width(), rect.height()};
}

} // namespace tulvo::RecordingGeometry
