#pragma once

// What dragging a parameter handle does (a bend, a corner radius, the watermark's dial and size
// grip, a leader's tip and bend, a mid point or path point), and adding and removing mid points.
//
// Every drag takes the element as it was when the drag began and the pointer's current position
// (image pixels, y down), and returns the new element; HandleLayout::resize decides which drag a
// handle means. `constrained` is the drag's aspect flag as resize passes it on.

#include "annotation/AnnotationElement.h"
#include "annotation/Coordinates.h"

#include <optional>

namespace tulvo::annotation::HandleLayout {

// Snap step of leader tips and segment ends: 30 degrees.
inline constexpr double angleSnapStep = 0.5235987755982988;
// How near (2 degrees) to a multiple of the step a direction must be to snap.
inline constexpr double angleSnapWindow = 0.03490658503988659;
// Step of a constrained watermark angle, in degrees.
inline constexpr double watermarkAngleStep = 15;
inline constexpr double minWatermarkSpacing = 0.3;
inline constexpr double maxWatermarkSpacing = 4;
// Smallest font size a size drag leaves a watermark with.
inline constexpr double minDraggedFontSize = 8;
// A mid point dragged nearer than this to the line between its neighbours lands on the line.
inline constexpr double midPointSnapDistance = 4;

// `point` turned about `anchor` onto the nearest multiple of 30 degrees when it is within 2 degrees
// of it, at the same distance; elsewhere (and on the anchor itself) `point` unchanged.
Point snappedAngle(Point point, Point anchor);

// The element with a new mid point (segment or leader) or path point at `point`, in the gap of its
// line nearest to the point. A single bend is first turned into a mid point at its apex. Unchanged
// when the element has no such line.
AnnotationElement insertingMidPoint(const AnnotationElement& element, Point point);

// The element without the mid point or path point at `index`. A path keeps at least 2 points; a
// leader or segment without mid points left has none (absent, not empty). Unchanged when the index is
// out of range.
AnnotationElement removingMidPoint(const AnnotationElement& element, int index);

namespace PointDrag {

// The leader spawn or tip of a text or step badge: a pointer inside the body removes the leader (tip,
// bend and width; the mid points stay in the style), anywhere else it is the tip, snapped by
// snappedAngle about the body centre when constrained.
AnnotationElement leaderTip(const AnnotationElement& element, Point pointer, bool constrained);

// The single bend of a leader, its apex following the pointer.
AnnotationElement leaderBend(const AnnotationElement& element, Point pointer);

// The watermark dial: the angle points from the pattern's anchor to the pointer (in 15 degree steps
// when constrained; unchanged within 1 unit of the anchor), the spacing follows the distance.
AnnotationElement watermarkDial(const AnnotationElement& element, Point pointer, bool constrained);

// The watermark size grip: the font size grows with the pointer's distance from the anchor, and
// never drops below minDraggedFontSize.
AnnotationElement watermarkSize(const AnnotationElement& element, Point pointer);

// The corner radius of a box, within 0 and half its shorter side; other geometries are unchanged.
AnnotationElement cornerRadius(const AnnotationElement& element, Point pointer);

// The single bend of a segment, its apex following the pointer; other geometries are unchanged.
AnnotationElement segmentBend(const AnnotationElement& element, Point pointer);

// Mid point `index` of a leader or segment, or point `index` of a path, moved to the pointer; a
// segment's mid point near the line between its neighbours lands on it. Nothing when the element has
// no such point.
std::optional<AnnotationElement> midPoint(const AnnotationElement& element, int index, Point pointer);

} // namespace PointDrag

} // namespace tulvo::annotation::HandleLayout
