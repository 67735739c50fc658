#pragma once

// Which annotation element lies under the pointer: for selection, hover, context menus and where a
// mid point goes in, and whether the pointer is on a callout's leader rather than its body. Points and
// tolerances are in image pixels; elements are in drawing order (the last one on top).
//
// Strokes are hit within T = max(5, lineWidth / 2 + tolerance) of their spine, unfilled shapes within
// T of their border, filled shapes and regions anywhere inside; a rotated element is tested in its own
// frame, but a callout's leader, which does not turn, in the world.

#include "annotation/AnnotationElement.h"
#include "annotation/Coordinates.h"

#include <QUuid>

#include <optional>
#include <vector>

namespace tulvo::annotation::HitTesting {

// The id of the front-most element hit, if any.
std::optional<QUuid> topmost(const std::vector<AnnotationElement>& elements, Point point, double tolerance);

// Whether the element is hit at `point`. A hidden translated block never is; a watermark only on its
// centre tile.
bool hitTest(const AnnotationElement& element, Point point, double tolerance);

// A world box outside which the element is never hit at tolerance 0; at tolerance t it is hit only
// within the box grown by t·√2 (so that the box may turn with the element). None where no box is
// known: a watermark, whose centre tile may lie anywhere, a hidden translated block or an empty
// stroke, which are never hit, and an element with a number that is not finite.
std::optional<Rect> reach(const AnnotationElement& element);

// Whether `point` is on the leader of a point-anchored text or step badge and not on its body.
bool isOverLeader(const AnnotationElement& element, Point point, double tolerance);

// Whether `rect` grown by `tolerance` on every side contains `p`. A tolerance that shrinks the
// rectangle past nothing contains no point.
bool withinGrown(const Rect& rect, double tolerance, Point p);

// The distance from p to the segment from a to b (to a when the two are the same point).
double distanceToSegment(Point p, Point a, Point b);
// The distance from p to the border of the rectangle, from inside or outside.
double distanceToRectBorder(Point p, const Rect& rect);
// The distance from p to the border of the ellipse inscribed in the rectangle, measured along the ray
// from its centre (exact for circles, close elsewhere); at the centre, the smaller semi-axis. An
// ellipse half a unit thin or less is measured as its rectangle.
double distanceToEllipseBorder(Point p, const Rect& rect);

} // namespace tulvo::annotation::HitTesting
