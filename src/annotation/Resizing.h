#pragma once

// Dragging a handle of a selected element: the element recomputed from the handle, the pointer
// (image pixels, y down) and two flags. Callers keep the element (or rectangle) as it was when the
// drag began and call again on every pointer move, so each step starts from the drag's start.
//
// `constrained` squares a corner drag of a box or path and snaps a segment end to 30 degree steps; an
// image keeps its aspect ratio unless the drag is constrained (the aspect flag is constrained XOR
// image). `fromCenter` resizes symmetrically about the box's centre. A box never gets a negative
// size: dragging past the opposite edge flips it, and effectiveHandle names the handle then moved.

#include "annotation/AnnotationElement.h"
#include "annotation/Coordinates.h"
#include "annotation/Geometry.h"
#include "annotation/SelectionHandles.h"

namespace tulvo::annotation::HandleLayout {

// The drag step of an element as shown, rotation included: box handles, the corner radius and the
// points of a path are dragged in the element's unrotated frame, and the part the drag does not move
// (the opposite corner or edge) stays where it is on screen.
AnnotationElement resizeRotated(const AnnotationElement& element, const Handle& handle, Point pointer,
                                bool constrained, bool fromCenter);

// The drag step in the element's unrotated frame. Handles that do nothing here (the lens handles,
// which the canvas drives with LensDial) leave the element unchanged.
AnnotationElement resize(const AnnotationElement& element, const Handle& handle, Point pointer,
                         bool constrained, bool fromCenter);

// An embedded picture's box dragged by `handle`: kept in proportion with `keepAspect`, about its
// centre with `fromCenter`, else freely from the opposite side.
AnnotationElement resizeImage(const AnnotationElement& element, const Rect& box, RectHandle handle,
                              Point pointer, bool keepAspect, bool fromCenter);

// A text resized through its font size: the frame box's corner (or, from the centre, its half
// diagonal) follows the pointer, and the opposite corner (or the centre) stays put. `constrained`
// rounds the font size to whole points.
AnnotationElement scaleText(const AnnotationElement& element, RectHandle handle, Point pointer,
                            bool constrained, bool fromCenter);

// The drag step of a bare geometry: a segment's ends and a rectangle's box handles; anything else
// comes back unchanged. The region-selection overlay resizes its selection with it.
Geometry resize(const Geometry& geometry, const Handle& handle, Point pointer, bool constrained,
                bool fromCenter);

// The box handle a drag that started on `handle` moves now that the pointer is at `pointer`: the
// opposite one on each axis the pointer has crossed the opposite edge of `original` on.
RectHandle effectiveHandle(RectHandle handle, const Rect& original, Point pointer);

// The box resized by `handle` keeping its width-to-height ratio. Edge drags keep the box on the far
// side of the fixed edge; a box without area is resized freely.
Rect aspectResizedRect(const Rect& box, RectHandle handle, Point pointer, bool fromCenter);

// Whether a drag keeps proportions: `requested`, inverted for an image.
bool effectiveConstraint(const AnnotationKind& kind, bool requested);

} // namespace tulvo::annotation::HandleLayout
