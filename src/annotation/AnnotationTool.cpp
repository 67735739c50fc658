#include "annotation/AnnotationTool.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tulvo::annotation {

namespace ToolDraft {

Rect rect(Point a, Point b)
{
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y));
}

Rect dragRect(Point start, Point current, bool constrained, bool fromCenter)
{
    Point d = current - start;
    if (constrained) {
        const double side = std::max(std::abs(d.x), std::abs(d.y));
        d = {d.x < 0 ? -side : side, d.y < 0 ? -side : side};
    }
    if (fromCenter) {
        const Point half{std::abs(d.x), std::abs(d.y)};
        return Rect(start - half, Size{2 * half.x, 2 * half.y});
    }
    return rect(start, start + d);
}

Point snappedToAngle(Point start, Point end, double stepDegrees, double toleranceDegrees)
{
    const double length = distance(start, end);
    if (!(length > 0)) return end;
    const double angle = std::atan2(end.y - start.y, end.x - start.x);
    const double step = stepDegrees * std::numbers::pi / 180;
    const double snapped = std::round(angle / step) * step;
    if (std::abs(angle - snapped) > toleranceDegrees * std::numbers::pi / 180) return end;
    return start + Point{std::cos(snapped), std::sin(snapped)} * length;
}

Geometry translate(const Geometry& geometry, Size offset)
{
    return geometry.translated({offset.width, offset.height});
}

bool isTiny(const Geometry& geometry, TinyBox rule)
{
    if (const Geometry::Segment* segment = geometry.asSegment())
        return distance(segment->from, segment->to) < kMinimumDraftSize;
    if (const Rect* box = geometry.asRect()) {
        const bool narrow = box->width() < kMinimumDraftSize;
        const bool low = box->height() < kMinimumDraftSize;
        return rule == TinyBox::bothSidesShort ? narrow && low : narrow || low;
    }
    if (const std::vector<Point>* path = geometry.asPath()) return path->size() < 2;
    return false;
}

} // namespace ToolDraft

} // namespace tulvo::annotation
