#include "screenshotoverlay/RegionBadgeLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace tulvo::RegionBadgeLayout {

namespace {

bool inside(const QRectF& area, const QRectF& rect)
{
    return area.left() <= rect.left() && rect.right() <= area.right() && area.top() <= rect.top() &&
           rect.bottom() <= area.bottom();
}

// `x` moved so that a badge of `width` starting there stays in the area; one wider than the area
// starts at its left edge.
double clampedX(double x, double width, const QRectF& area)
{
    return std::min(std::max(x, area.left()), std::max(area.left(), area.right() - width));
}

} // namespace

bool isLeft(Corner corner)
{
    return corner == Corner::topLeft || corner == Corner::bottomLeft;
}

bool isTop(Corner corner)
{
    return corner == Corner::topLeft || corner == Corner::topRight;
}

Placement placement(QSizeF badgeSize, const QRectF& region, const QRectF& bounds, Corner corner,
                    std::span<const QRectF> avoiding)
{
    const double w = badgeSize.width();
    const double h = badgeSize.height();
    const QRectF r = region.normalized();
    const QRectF area = bounds.normalized().adjusted(margin, margin, -margin, -margin);

    const double x = clampedX(isLeft(corner) ? r.left() : r.right() - w, w, area);
    const std::pair<Slot, double> above{Slot::above, r.top() - gap - h};
    const std::pair<Slot, double> below{Slot::below, r.bottom() + gap};
    const std::array<std::pair<Slot, double>, 2> outside =
        isTop(corner) ? std::array{above, below} : std::array{below, above};
    for (const auto& [slot, y] : outside) {
        const QRectF candidate(x, y, w, h);
        const bool clear = std::none_of(avoiding.begin(), avoiding.end(), [&](const QRectF& obstacle) {
            return candidate.intersects(obstacle);
        });
        if (inside(area, candidate) && clear) return {slot, candidate};
    }

    const double insideX = clampedX(isLeft(corner) ? r.left() + gap : r.right() - gap - w, w, area);
    const double insideY = isTop(corner) ? r.top() + gap : r.bottom() - gap - h;
    return {Slot::inside, QRectF(insideX, insideY, w, h)};
}

QRectF frame(QSizeF badgeSize, const QRectF& region, const QRectF& bounds, Corner corner,
             std::span<const QRectF> avoiding)
{
    return placement(badgeSize, region, bounds, corner, avoiding).frame;
}

Corner nearestCorner(QPointF point, const QRectF& rect)
{
    const QRectF r = rect.normalized();
    const std::array<std::pair<Corner, QPointF>, 4> corners{{
        {Corner::topLeft, r.topLeft()},
        {Corner::topRight, r.topRight()},
        {Corner::bottomLeft, r.bottomLeft()},
        {Corner::bottomRight, r.bottomRight()},
    }};
    Corner nearest = Corner::topLeft;
    double best = 0;
    bool first = true;
    for (const auto& [corner, position] : corners) {
        const double distance = std::hypot(point.x() - position.x(), point.y() - position.y());
        if (first || distance < best) {
            nearest = corner;
            best = distance;
            first = false;
        }
    }
    return nearest;
}

} // namespace tulvo::RegionBadgeLayout
