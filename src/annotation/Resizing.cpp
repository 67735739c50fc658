#include "annotation/Resizing.h"

#include "annotation/ElementKind.h"
#include "annotation/ElementRotation.h"
#include "annotation/LeaderSupport.h"
#include "annotation/PointHandles.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace tulvo::annotation::HandleLayout {

namespace {

// The corner diagonally across from a corner handle (edge handles are not asked).
Point oppositeCorner(const Rect& box, RectHandle handle)
{
    switch (handle) {
    case RectHandle::topLeft: return {box.maxX(), box.maxY()};
    case RectHandle::topRight: return {box.minX(), box.maxY()};
    case RectHandle::bottomLeft: return {box.maxX(), box.minY()};
    default: return {box.minX(), box.minY()};
    }
}

// The edges the handle stands for move to the pointer, the others stay; crossing the opposite edge
// flips the box rather than giving it a negative size.
Rect resizedRect(const Rect& box, RectHandle handle, Point pointer)
{
    double x1 = box.minX();
    double x2 = box.maxX();
    double y1 = box.minY();
    double y2 = box.maxY();
    switch (handle) {
    case RectHandle::topLeft:
        x1 = pointer.x;
        y1 = pointer.y;
        break;
    case RectHandle::top: y1 = pointer.y; break;
    case RectHandle::topRight:
        x2 = pointer.x;
        y1 = pointer.y;
        break;
    case RectHandle::right: x2 = pointer.x; break;
    case RectHandle::bottomRight:
        x2 = pointer.x;
        y2 = pointer.y;
        break;
    case RectHandle::bottom: y2 = pointer.y; break;
    case RectHandle::bottomLeft:
        x1 = pointer.x;
        y2 = pointer.y;
        break;
    case RectHandle::left: x1 = pointer.x; break;
    }
    return {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
}

// The box resized symmetrically about its centre; a square one when `square`.
Rect centeredRect(const Rect& box, RectHandle handle, Point pointer, bool square)
{
    const Point center = box.center();
    double halfWidth = std::abs(pointer.x - center.x);
    double halfHeight = std::abs(pointer.y - center.y);
    if (handle == RectHandle::top || handle == RectHandle::bottom) halfWidth = box.width() / 2;
    if (handle == RectHandle::left || handle == RectHandle::right) halfHeight = box.height() / 2;
    if (square) halfWidth = halfHeight = std::max(halfWidth, halfHeight);
    return {center.x - halfWidth, center.y - halfHeight, 2 * halfWidth, 2 * halfHeight};
}

// The square from the corner opposite the handle, as large as the pointer's farther axis, on the
// pointer's side of that corner.
Rect squareFromCorner(const Rect& box, RectHandle handle, Point pointer)
{
    const Point anchor = oppositeCorner(box, handle);
    const double side = std::max(std::abs(pointer.x - anchor.x), std::abs(pointer.y - anchor.y));
    const double x = pointer.x >= anchor.x ? anchor.x : anchor.x - side;
    const double y = pointer.y >= anchor.y ? anchor.y : anchor.y - side;
    return {x, y, side, side};
}

// A box handle drag of a rectangle or a path's box; `constrained` squares corner drags only.
Rect boxResize(const Rect& stored, RectHandle handle, Point pointer, bool constrained, bool fromCenter)
{
    const Rect box = stored.standardized();
    const bool square = constrained && isCorner(handle);
    if (fromCenter) return centeredRect(box, handle, pointer, square);
    if (square) return squareFromCorner(box, handle, pointer);
    return resizedRect(box, handle, pointer);
}

} // namespace

AnnotationElement resizeImage(const AnnotationElement& element, const Rect& stored, RectHandle handle,
                              Point pointer, bool keepAspect, bool fromCenter)
{
    const Rect box = stored.standardized();
    AnnotationElement result = element;
    Rect resized;
    if (keepAspect)
        resized = aspectResizedRect(box, handle, pointer, fromCenter);
    else if (fromCenter)
        resized = centeredRect(box, handle, pointer, false);
    else
        resized = resizedRect(box, handle, pointer);
    result.geometry = Geometry::rect(resized);
    return result;
}

namespace {

AnnotationElement resizePath(const AnnotationElement& element, const std::vector<Point>& points,
                             RectHandle handle, Point pointer, bool constrained, bool fromCenter)
{
    const Rect bounds = element.geometry.boundingBox();
    // A stroke along one line has no box to scale.
    if (!(bounds.width() > 0) || !(bounds.height() > 0)) return element;
    const Rect resized = boxResize(bounds, handle, pointer, constrained, fromCenter);
    std::vector<Point> scaled;
    scaled.reserve(points.size());
    for (const Point point : points) {
        scaled.push_back({resized.minX() + resized.width() * (point.x - bounds.minX()) / bounds.width(),
                          resized.minY() + resized.height() * (point.y - bounds.minY()) / bounds.height()});
    }
    AnnotationElement result = element;
    result.geometry = Geometry::path(std::move(scaled));
    return result;
}

} // namespace

AnnotationElement scaleText(const AnnotationElement& element, RectHandle handle, Point pointer,
                            bool constrained, bool fromCenter)
{
    const Rect body = LeaderSupport::bodyRect(element);
    const double fontSize = element.style.fontSize;
    const Rect frame = textFrameBox(body, fontSize);
    if (!(frame.width() > 0) || !(frame.height() > 0)) return element;

    Point anchor = frame.center();
    double width = body.width() / 2;
    double height = body.height() / 2;
    double padding = textFramePadding;
    if (!fromCenter) {
        anchor = oppositeCorner(frame, handle);
        width = body.width();
        height = body.height();
        padding = 2 * textFramePadding;
    }
    // The scale s at which the frame's (half) diagonal, (s·w + pad, s·h + pad), reaches the pointer.
    const double reach = distance(pointer, anchor);
    const double a = width * width + height * height;
    const double b = 2 * padding * (width + height);
    const double c = 2 * padding * padding - reach * reach;
    const double discriminant = b * b - 4 * a * c;
    if (!(a > 0) || !(discriminant >= 0)) return element;
    const double scale = std::max(0.0, (std::sqrt(discriminant) - b) / (2 * a));

    double scaled = fontSize * scale;
    if (constrained) scaled = std::round(scaled);
    AnnotationElement result = element;
    result.style.fontSize = std::max(minDraggedFontSize, scaled);
    const Rect newBody = LeaderSupport::bodyRect(result);
    Point origin;
    if (fromCenter) {
        origin = body.center() - Point{newBody.width() / 2, newBody.height() / 2};
    } else {
        // Which side of the frame the anchor is on, 0 or 1 on each axis.
        const double sideX = (anchor.x - frame.minX()) / frame.width();
        const double sideY = (anchor.y - frame.minY()) / frame.height();
        const double lift = std::round(textFrameLiftRatio * result.style.fontSize);
        origin = {anchor.x - sideX * (newBody.width() + 2 * textFramePadding) + textFramePadding,
                  anchor.y - sideY * (newBody.height() + 2 * textFramePadding) + textFramePadding + lift};
    }
    result.geometry = Geometry::point(origin);
    return result;
}

namespace {

// A step badge grows with the pointer's distance from its centre.
AnnotationElement scaleBadge(const AnnotationElement& element, Point center, Point pointer)
{
    const Rect body = LeaderSupport::bodyRect(element);
    const double handleDistance = std::max(1.0, distance(center, {body.maxX(), body.maxY()}));
    AnnotationElement result = element;
    result.style.fontSize =
        std::max(minDraggedFontSize, distance(pointer, center) * element.style.fontSize / handleDistance);
    return result;
}

bool isAnchoredCallout(const AnnotationElement& element)
{
    return LeaderSupport::supportsLeader(element.kind) && element.geometry.asPoint();
}

// Handles dragged in the element's own frame once it is rotated.
bool movesInLocalFrame(const AnnotationElement& element, const Handle& handle)
{
    switch (handle.kind()) {
    case Handle::Case::rect:
    case Handle::Case::cornerRadius: return true;
    case Handle::Case::midPoint: return !element.geometry.asPoint();
    default: return false;
    }
}

} // namespace

AnnotationElement resizeRotated(const AnnotationElement& element, const Handle& handle, Point pointer,
                                bool constrained, bool fromCenter)
{
    const double degrees = ElementRotation::degrees(element);
    if (degrees == 0 || !movesInLocalFrame(element, handle))
        return resize(element, handle, pointer, constrained, fromCenter);

    const Point center = ElementRotation::center(element);
    const Point local = ElementRotation::rotate(pointer, center, -degrees);
    AnnotationElement result = resize(element, handle, local, constrained, fromCenter);
    const Point newCenter = ElementRotation::center(result);
    if (newCenter != center) {
        // The new box turns about its own centre: shift it so the part the drag did not move stays
        // where it was on screen.
        const Point shift = center - newCenter;
        const Point turned = ElementRotation::rotate(shift, {0, 0}, degrees);
        result.geometry = result.geometry.translated(shift - turned);
    }
    return result;
}

AnnotationElement resize(const AnnotationElement& element, const Handle& handle, Point pointer,
                         bool constrained, bool fromCenter)
{
    const bool keepAspect = effectiveConstraint(element.kind, constrained);
    const std::optional<RectHandle> boxHandle = handle.rectHandle();

    if (std::optional<AnnotationElement> own =
            kindOf(element).drag(element, HandleDrag{handle, pointer, keepAspect, fromCenter}))
        return *own;
    if (isAnchoredCallout(element)) {
        if (handle.kind() == Handle::Case::leaderSpawn)
            return PointDrag::leaderTip(element, pointer, keepAspect);
        if (element.style.leaderTip) {
            if (handle.kind() == Handle::Case::segmentEnd)
                return PointDrag::leaderTip(element, pointer, keepAspect);
            if (handle.kind() == Handle::Case::curveMid) return PointDrag::leaderBend(element, pointer);
        }
    }
    if (handle.kind() == Handle::Case::cornerRadius) return PointDrag::cornerRadius(element, pointer);
    if (handle.kind() == Handle::Case::curveMid) return PointDrag::segmentBend(element, pointer);
    if (const std::optional<int> index = handle.midPointIndex()) {
        if (std::optional<AnnotationElement> moved = PointDrag::midPoint(element, *index, pointer))
            return *moved;
    }

    const Geometry& geometry = element.geometry;
    if (const Point* anchor = geometry.asPoint()) {
        if (!boxHandle) return element;
        return scaleBadge(element, *anchor, pointer);
    }
    if (const std::vector<Point>* points = geometry.asPath()) {
        if (!boxHandle) return element;
        return resizePath(element, *points, *boxHandle, pointer, keepAspect, fromCenter);
    }
    AnnotationElement result = element;
    result.geometry = resize(geometry, handle, pointer, keepAspect, fromCenter);
    return result;
}

Geometry resize(const Geometry& geometry, const Handle& handle, Point pointer, bool constrained,
                bool fromCenter)
{
    if (const Geometry::Segment* segment = geometry.asSegment()) {
        if (handle.kind() == Handle::Case::segmentEnd) {
            const Point end = constrained ? snappedAngle(pointer, segment->from) : pointer;
            return Geometry::segment(segment->from, end);
        }
        if (handle.kind() == Handle::Case::segmentStart) {
            const Point start = constrained ? snappedAngle(pointer, segment->to) : pointer;
            return Geometry::segment(start, segment->to);
        }
        return geometry;
    }
    if (const Rect* box = geometry.asRect()) {
        if (const std::optional<RectHandle> boxHandle = handle.rectHandle())
            return Geometry::rect(boxResize(*box, *boxHandle, pointer, constrained, fromCenter));
    }
    return geometry;
}

RectHandle effectiveHandle(RectHandle handle, const Rect& original, Point pointer)
{
    int horizontal = 0;
    int vertical = 0;
    switch (handle) {
    case RectHandle::topLeft:
    case RectHandle::left:
    case RectHandle::bottomLeft: horizontal = pointer.x > original.maxX() ? 1 : -1; break;
    case RectHandle::topRight:
    case RectHandle::right:
    case RectHandle::bottomRight: horizontal = pointer.x < original.minX() ? -1 : 1; break;
    default: break;
    }
    switch (handle) {
    case RectHandle::topLeft:
    case RectHandle::top:
    case RectHandle::topRight: vertical = pointer.y > original.maxY() ? 1 : -1; break;
    case RectHandle::bottomLeft:
    case RectHandle::bottom:
    case RectHandle::bottomRight: vertical = pointer.y < original.minY() ? -1 : 1; break;
    default: break;
    }
    // The pair of sides back into a handle.
    if (horizontal < 0 && vertical < 0) return RectHandle::topLeft;
    if (horizontal == 0 && vertical < 0) return RectHandle::top;
    if (horizontal > 0 && vertical < 0) return RectHandle::topRight;
    if (horizontal > 0 && vertical == 0) return RectHandle::right;
    if (horizontal > 0 && vertical > 0) return RectHandle::bottomRight;
    if (horizontal == 0 && vertical > 0) return RectHandle::bottom;
    if (horizontal < 0 && vertical > 0) return RectHandle::bottomLeft;
    if (horizontal < 0 && vertical == 0) return RectHandle::left;
    return handle;
}

Rect aspectResizedRect(const Rect& stored, RectHandle handle, Point pointer, bool fromCenter)
{
    const Rect box = stored.standardized();
    if (!(box.width() > 0) || !(box.height() > 0)) return resizedRect(box, handle, pointer);
    const double ratio = box.width() / box.height();

    if (fromCenter) {
        const Point center = box.center();
        const double height = 2 * std::abs(pointer.y - center.y);
        const double width = 2 * std::abs(pointer.x - center.x);
        Size size;
        if (handle == RectHandle::top || handle == RectHandle::bottom)
            size = {ratio * height, height};
        else if (handle == RectHandle::left || handle == RectHandle::right)
            size = {width, width / ratio};
        else
            size = ratio * height <= width ? Size{width, width / ratio} : Size{ratio * height, height};
        return {center.x - size.width / 2, center.y - size.height / 2, size.width, size.height};
    }

    switch (handle) {
    case RectHandle::top: {
        const double height = std::abs(pointer.y - box.maxY());
        return {box.midX() - ratio * height / 2, box.maxY() - height, ratio * height, height};
    }
    case RectHandle::bottom: {
        const double height = std::abs(pointer.y - box.minY());
        return {box.midX() - ratio * height / 2, box.minY(), ratio * height, height};
    }
    case RectHandle::right: {
        const double width = std::abs(pointer.x - box.minX());
        return {box.minX(), box.midY() - width / ratio / 2, width, width / ratio};
    }
    case RectHandle::left: {
        const double width = std::abs(pointer.x - box.maxX());
        return {box.maxX() - width, box.midY() - width / ratio / 2, width, width / ratio};
    }
    default: break;
    }
    const Point anchor = oppositeCorner(box, handle);
    const double dx = std::abs(pointer.x - anchor.x);
    const double dy = std::abs(pointer.y - anchor.y);
    const Size size = dx >= ratio * dy ? Size{dx, dx / ratio} : Size{ratio * dy, dy};
    const double x = pointer.x >= anchor.x ? anchor.x : anchor.x - size.width;
    const double y = pointer.y >= anchor.y ? anchor.y : anchor.y - size.height;
    return {x, y, size.width, size.height};
}

bool effectiveConstraint(const AnnotationKind& kind, bool requested)
{
    return requested != kindOf(kind).keepsAspect();
}

} // namespace tulvo::annotation::HandleLayout
