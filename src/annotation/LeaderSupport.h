#pragma once

// Callout leaders: the tail a text or a step badge can draw from its body to a tip placed elsewhere
// on the image. A leader lives in the element's style alone: `leaderTip` (absent: no leader, given in
// image coordinates, so it stays put when the body turns), `curvature` or `midPoints` for its bend,
// `leaderWidth`, and `fontSize`, which sizes the body it leaves from.

#include "annotation/AnnotationElement.h"
#include "annotation/Coordinates.h"

#include <optional>

namespace tulvo::annotation::LeaderSupport {

// Texts and step badges.
bool supportsLeader(const AnnotationKind& kind);

// The style's leader tip, if any.
std::optional<Point> tip(const AnnotationElement& element);

// The box a leader starts from, in the element's unrotated frame. A text at a point: the point and the
// text's size; a step badge at a point: the square of half side max(fontSize, 12) centred on it; a text
// or badge with any other geometry: the zero rectangle; every other kind: its geometry's bounding box.
// A step badge's radius: its font size, but never under 12.
double badgeRadius(const AnnotationStyle& style);
Rect bodyRect(const AnnotationElement& element);

// The middle of bodyRect().
Point center(const AnnotationElement& element);

// Where the drawn leader leaves the body: the first point along the leader from the body centre to
// the tip that lies outside the body (a badge: farther from its centre than its radius; a text:
// outside its box grown by a fifth of the font size, tested in the text's own turned frame, although
// the point returned is in image coordinates). Nothing without a tip or when the whole leader stays
// within the body; callers then start from the body centre. Other kinds start at their centre.
std::optional<Point> leaderStart(const AnnotationElement& element);
// The same from the element's bodyRect(), for a caller that has measured it already (measuring a
// text is the costly part).
std::optional<Point> leaderStart(const AnnotationElement& element, const Rect& body);

// The first point along the element's leader, from `centre` to its tip, farther from `centre` than
// `radius`: where a leader leaves a round body. Nothing without a tip or when the leader stays inside.
std::optional<Point> leaderExitFromCircle(const AnnotationElement& element, Point centre, double radius);
// The first point along the element's leader, from the middle of `body` to its tip, outside `body`
// grown by `margin` and tested in the element's own turned frame (the point returned is in image
// coordinates): where a leader leaves a boxed body. Nothing without a tip or when it stays inside.
std::optional<Point> leaderExitFromBox(const AnnotationElement& element, const Rect& body, double margin);

} // namespace tulvo::annotation::LeaderSupport
