#pragma once

// Turning of elements about their own centre by the style's `rotation` (degrees, clockwise on the
// image: from the x axis towards the y axis). An element's geometry always stays axis-aligned in its
// own frame; the turn is applied when it is drawn, when its handles and frame are placed and when a
// pointer is tested against it. These map points and boxes between the world (image coordinates) and
// an element's own frame.

#include "annotation/AnnotationElement.h"
#include "annotation/Coordinates.h"

#include <array>

namespace tulvo::annotation::ElementRotation {

// Every kind but the watermark, arrows, lines and highlighter strokes, whose stored rotation is
// ignored.
bool supportsRotation(const AnnotationKind& kind);

// The element's turn in degrees: 0 for a kind that does not turn or when the style has none.
double degrees(const AnnotationElement& element);

// The centre of the turn: the middle of the body of a point-anchored element (a text's laid-out box,
// not its anchor), else the middle of the geometry's bounding box.
Point center(const AnnotationElement& element);

// `point` turned by `degrees` about `center`; returned as it is for exactly 0.
Point rotate(Point point, Point center, double degrees);

// One turn applied to many points: its sine and cosine are found once, and every point comes out
// exactly as rotate() gives it.
class Turn {
public:
    Turn(Point center, double degrees);
    Point apply(Point point) const;

private:
    Point m_center;
    bool m_none = true;
    double m_cosine = 1;
    double m_sine = 0;
};

// A point of the element's own frame in the world, and back.
Point toWorld(Point point, const AnnotationElement& element);
Point toLocal(Point point, const AnnotationElement& element);

// The corners of a box of the element's own frame as they lie in the world: minimum corner first,
// then (maxX, minY), (maxX, maxY), (minX, maxY). Any box turns about the element's centre, not its
// own, so a handle or an inflated frame stays with the element.
std::array<Point, 4> worldCorners(const Rect& box, const AnnotationElement& element);

// The axis-aligned world box holding worldCorners(); the box as it is for an element that is not
// turned.
Rect worldBounds(const Rect& box, const AnnotationElement& element);

} // namespace tulvo::annotation::ElementRotation
