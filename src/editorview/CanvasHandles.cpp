#include "editorview/CanvasHandles.h"

#include "annotation/ElementKind.h"
#include "annotation/ElementRotation.h"
#include "annotation/HitTesting.h"

#include <cmath>
#include <numbers>

namespace tulvo::editorview::CanvasHandles {

using annotation::AnnotationElement;
using annotation::Handle;
using annotation::HandlePoint;
using annotation::Point;
using annotation::Rect;
using annotation::RectHandle;

namespace {

bool turnsWithElement(const Handle& handle, bool pointAnchored)
{
    switch (handle.kind()) {
    case Handle::Case::lensPan:
    case Handle::Case::lensZoom: return false;
    case Handle::Case::rect:
    case Handle::Case::leaderSpawn: return true;
    default: return !pointAnchored;
    }
}

Point cornerSigns(RectHandle corner)
{
    switch (corner) {
    case RectHandle::topLeft: return {-1, -1};
    case RectHandle::topRight: return {1, -1};
    case RectHandle::bottomRight: return {1, 1};
    default: return {-1, 1};
    }
}

} // namespace

std::vector<HandlePoint> worldHandles(const AnnotationElement& element, bool pathEditing)
{
    std::vector<HandlePoint> list = pathEditing && element.geometry.asPath()
                                        ? annotation::HandleLayout::pathPointHandles(element)
                                        : annotation::HandleLayout::handles(element);
    const double degrees = annotation::ElementRotation::degrees(element);
    if (degrees == 0) return list;
    const annotation::ElementRotation::Turn turn(annotation::ElementRotation::center(element), degrees);
    const bool pointAnchored = element.geometry.asPoint() != nullptr;
    for (HandlePoint& placed : list)
        if (turnsWithElement(placed.handle, pointAnchored)) placed.point = turn.apply(placed.point);
    return list;
}

std::optional<Handle> nearestMidPointHandle(const std::vector<HandlePoint>& handles, Point point)
{
    std::optional<Handle> nearest;
    double best = 0;
    for (const HandlePoint& placed : handles) {
        if (placed.handle.kind() != Handle::Case::midPoint) continue;
        const double distance = annotation::distance(placed.point, point);
        if (!nearest || distance < best) {
            nearest = placed.handle;
            best = distance;
        }
    }
    return nearest;
}

bool supportsPointInsertion(const AnnotationElement& element)
{
    return element.geometry.asSegment() || annotation::kindOf(element).takesInsertedPoints(element);
}

bool insertionSpot(const AnnotationElement& element, const std::vector<AnnotationElement>& elements,
                   Point point)
{
    // On a callout only its leader takes points; its body is no place for one.
    if (annotation::kindOf(element).supportsLeader())
        return annotation::HitTesting::isOverLeader(element, point, kInsertionTolerance);
    return annotation::HitTesting::topmost(elements, point, kInsertionTolerance) == element.id;
}

Point rotateZoneOutwardVector(RectHandle corner, const AnnotationElement& element)
{
    const Point s = cornerSigns(corner);
    const double degrees = annotation::ElementRotation::degrees(element);
    if (degrees == 0) return s;
    const double theta = degrees * std::numbers::pi / 180;
    return {s.x * std::cos(theta) - s.y * std::sin(theta), s.x * std::sin(theta) + s.y * std::cos(theta)};
}

double rotateZoneOutwardAngle(RectHandle corner, const AnnotationElement& element)
{
    const Point r = rotateZoneOutwardVector(corner, element);
    // Image y grows downward; the angle counts counterclockwise on screen.
    return std::atan2(-r.y, r.x);
}

Rect frameBox(const AnnotationElement& element)
{
    return annotation::kindOf(element).frameBox(element);
}

} // namespace tulvo::editorview::CanvasHandles
