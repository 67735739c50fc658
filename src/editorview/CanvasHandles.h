#pragma once

// Where the canvas shows a selected element's handles and the questions press routing, hover and
// the cursors ask about them: the handles turned with the element, the nearest bend point, whether
// a press can insert a point, and which way a corner's rotation zone faces. Image coordinates
// (pixels, y down) throughout; the outward angle alone is in the screen's counterclockwise sense.

#include "annotation/AnnotationElement.h"
#include "annotation/Coordinates.h"
#include "annotation/SelectionHandles.h"

#include <QUuid>

#include <optional>
#include <vector>

namespace tulvo::editorview::CanvasHandles {

// The element's handles in drawing and hit-test order, turned with the element: all but the lens
// handles, and for a text or step badge only its box handles and leader spawn (its leader does not
// turn). With `pathEditing` a path's points replace its box handles.
std::vector<annotation::HandlePoint> worldHandles(const annotation::AnnotationElement& element,
                                                  bool pathEditing);

// The bend-point or path-point handle nearest to `point` (the earlier one on a tie).
std::optional<annotation::Handle> nearestMidPointHandle(const std::vector<annotation::HandlePoint>& handles,
                                                        annotation::Point point);

// Hit tolerance of point insertion, in image pixels.
inline constexpr double kInsertionTolerance = 6;

// Whether the element takes inserted points at all: segments, freehand strokes, and texts and step
// badges with a leader.
bool supportsPointInsertion(const annotation::AnnotationElement& element);

// Whether a press at `point` can insert a point into `element`: on the leader of a text or badge,
// else when the element is the front-most one there.
bool insertionSpot(const annotation::AnnotationElement& element,
                   const std::vector<annotation::AnnotationElement>& elements, annotation::Point point);

// The direction, away from the element, of the rotation zone at a corner: radians counterclockwise
// on screen.
double rotateZoneOutwardAngle(annotation::RectHandle corner, const annotation::AnnotationElement& element);

// The corner's outward diagonal in image orientation (y down), turned with the element.
annotation::Point rotateZoneOutwardVector(annotation::RectHandle corner,
                                          const annotation::AnnotationElement& element);

// The element's unrotated frame, in image pixels: a text's frame box about its body, a step badge's
// body, the visual box of every other kind.
annotation::Rect frameBox(const annotation::AnnotationElement& element);

} // namespace tulvo::editorview::CanvasHandles
