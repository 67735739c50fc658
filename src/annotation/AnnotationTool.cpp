#include "annotation/AnnotationTool.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tulvo::annotation {

bool isDragCreated(AnnotationTool tool)
{
    switch (tool) {
    case AnnotationTool::select:
    case AnnotationTool::text:
    case AnnotationTool::stepBadge:
    case AnnotationTool::watermark:
    case AnnotationTool::crop: return false;
    case AnnotationTool::arrow:
    case AnnotationTool::line:
    case AnnotationTool::rectangle:
    case AnnotationTool::ellipse:
    case AnnotationTool::freehand:
    case AnnotationTool::highlighter:
    case AnnotationTool::mosaic:
    case AnnotationTool::blur:
    case AnnotationTool::magnifier:
    case AnnotationTool::spotlight: return true;
    }
    return false;
}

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

std::optional<AnnotationElement> element(AnnotationTool tool, Point start, Point current,
                                         const AnnotationStyle& style, const QString& stepLabel,
                                         bool constrained, bool fromCenter, const QUuid& id)
{
    const auto make = [&](AnnotationKind kind, Geometry geometry) {
        return AnnotationElement{id, std::move(kind), std::move(geometry), style};
    };
    const auto segmentEnd = [&] {
        return constrained ? snappedToAngle(start, current, kSnapStepDegrees, kSnapToleranceDegrees)
                           : current;
    };
    const auto dragged = [&] { return Geometry::rect(dragRect(start, current, constrained, fromCenter)); };

    switch (tool) {
    case AnnotationTool::arrow: return make(AnnotationKind::arrow(), Geometry::segment(start, segmentEnd()));
    case AnnotationTool::line: return make(AnnotationKind::line(), Geometry::segment(start, segmentEnd()));
    case AnnotationTool::rectangle: return make(AnnotationKind::rectangle(), dragged());
    case AnnotationTool::ellipse: return make(AnnotationKind::ellipse(), dragged());
    case AnnotationTool::freehand: return make(AnnotationKind::freehand(), Geometry::path({start, current}));
    case AnnotationTool::highlighter:
        return make(AnnotationKind::highlighter(), Geometry::path({start, current}));
    case AnnotationTool::stepBadge: return make(AnnotationKind::stepBadge(stepLabel), Geometry::point(start));
    case AnnotationTool::mosaic: return make(AnnotationKind::mosaic(), dragged());
    case AnnotationTool::blur: return make(AnnotationKind::blur(), dragged());
    case AnnotationTool::magnifier: {
        const double half = std::max(std::abs(current.x - start.x), std::abs(current.y - start.y));
        return make(AnnotationKind::magnifier(),
                    Geometry::rect(Rect(start.x - half, start.y - half, 2 * half, 2 * half)));
    }
    case AnnotationTool::spotlight: return make(AnnotationKind::spotlight(), dragged());
    case AnnotationTool::select:
    case AnnotationTool::text:
    case AnnotationTool::watermark:
    case AnnotationTool::crop: return std::nullopt;
    }
    return std::nullopt;
}

Geometry translate(const Geometry& geometry, Size offset)
{
    return geometry.translated({offset.width, offset.height});
}

} // namespace ToolDraft

} // namespace tulvo::annotation
