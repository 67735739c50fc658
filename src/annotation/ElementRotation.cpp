#include "annotation/ElementRotation.h"

#include "annotation/ElementKind.h"
#include "annotation/LeaderSupport.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tulvo::annotation::ElementRotation {

bool supportsRotation(const AnnotationKind& kind)
{
    return kindOf(kind).supportsRotation();
}

double degrees(const AnnotationElement& element)
{
    if (!supportsRotation(element.kind)) return 0;
    return element.style.rotation.value_or(0);
}

namespace {

// The middle of a path's bounding box, with the box united point by point exactly as the geometry's
// bounding box unites it (each step keeps an origin and a size, so the far edges carry that
// rounding), but inline: hit tests turn every turned freehand stroke about it on each pointer move.
Point pathCenter(const std::vector<Point>& points)
{
    if (points.empty()) return Rect().center();
    const auto low = [](double origin, double extent) { return std::min(origin, origin + extent); };
    const auto high = [](double origin, double extent) { return std::max(origin, origin + extent); };
    double x = points.front().x;
    double y = points.front().y;
    double width = 0;
    double height = 0;
    for (const Point p : points) {
        const double left = std::min(low(x, width), low(p.x, 0.0));
        const double top = std::min(low(y, height), low(p.y, 0.0));
        width = std::max(high(x, width), high(p.x, 0.0)) - left;
        height = std::max(high(y, height), high(p.y, 0.0)) - top;
        x = left;
        y = top;
    }
    return Rect(x, y, width, height).center();
}

} // namespace

Point center(const AnnotationElement& element)
{
    if (element.geometry.asPoint()) return LeaderSupport::bodyRect(element).center();
    if (const std::vector<Point>* points = element.geometry.asPath()) return pathCenter(*points);
    return element.geometry.boundingBox().center();
}

Point rotate(Point point, Point center, double degrees)
{
    return Turn(center, degrees).apply(point);
}

Turn::Turn(Point center, double degrees) : m_center(center), m_none(degrees == 0)
{
    // An unturned point stays exact: no trigonometry at all.
    if (m_none) return;
    const double theta = degrees * std::numbers::pi / 180;
    m_cosine = std::cos(theta);
    m_sine = std::sin(theta);
}

Point Turn::apply(Point point) const
{
    if (m_none) return point;
    const double dx = point.x - m_center.x;
    const double dy = point.y - m_center.y;
    return {m_center.x + m_cosine * dx - m_sine * dy, m_center.y + m_sine * dx + m_cosine * dy};
}

Point toWorld(Point point, const AnnotationElement& element)
{
    const double turn = degrees(element);
    if (turn == 0) return point;
    return rotate(point, center(element), turn);
}

Point toLocal(Point point, const AnnotationElement& element)
{
    const double turn = degrees(element);
    if (turn == 0) return point;
    return rotate(point, center(element), -turn);
}

std::array<Point, 4> worldCorners(const Rect& box, const AnnotationElement& element)
{
    const Rect r = box.standardized();
    std::array<Point, 4> corners{Point{r.minX(), r.minY()}, Point{r.maxX(), r.minY()},
                                 Point{r.maxX(), r.maxY()}, Point{r.minX(), r.maxY()}};
    const double turn = degrees(element);
    if (turn == 0) return corners;
    const Turn turning(center(element), turn);
    for (Point& corner : corners)
        corner = turning.apply(corner);
    return corners;
}

Rect worldBounds(const Rect& box, const AnnotationElement& element)
{
    if (degrees(element) == 0) return box;
    const std::array<Point, 4> corners = worldCorners(box, element);
    double left = corners[0].x;
    double right = corners[0].x;
    double top = corners[0].y;
    double bottom = corners[0].y;
    for (const Point corner : corners) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    return {left, top, right - left, bottom - top};
}

} // namespace tulvo::annotation::ElementRotation
