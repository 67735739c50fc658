#pragma once

// Drawing of the elements that show pixels of a region rather than strokes: embedded pictures, the
// censoring effects (mosaic, blur), the magnifier lens and the spotlight dimming.
//
// The painter works in image coordinates (y down). The effects draw their sources from the
// document's MosaicEngine, full-canvas copies of the base image, shown only inside the region, so
// moving or resizing a region never filters again. Mosaic, blur, magnifier and spotlight draw
// their own shadows (the region's outline casts it) and borders; opacity, and the shadow and
// rotation of a picture, come from the element drawing that calls these.

#include "annotation/AnnotationElement.h"
#include "annotation/Coordinates.h"

#include <QPainterPath>

#include <optional>
#include <vector>

class QImage;
class QPainter;

namespace tulvo::annotation {

class AnnotationImageDecodeCache;
class ElementLayerCache;
class MosaicEngine;

namespace ElementDrawing {

// Narrowest stroke a brushed effect region covers, so that a thin brush still hides what it crosses.
inline constexpr double minimumBrushedRegionWidth = 24;
// Magnification of a lens whose style sets none, and the least any lens magnifies.
inline constexpr double defaultMagnifierZoom = 4;
inline constexpr double minimumMagnifierZoom = 1;
// What a spotlight darkens the rest of the image with when its style gives no fill colour.
inline constexpr RGBAColor defaultSpotlightDimColor{0, 0, 0, 0.5};

// An embedded picture scaled into the element's rectangle, at the style's opacity. The picture comes
// decoded from `cache` (the application's, so redraws never decode again); bytes that are no picture
// draw nothing.
void drawImageElement(QPainter& painter, const AnnotationElement& element, AnnotationImageDecodeCache& cache);

// A mosaic or blur region: the engine's pixelated or blurred copy shown inside the region, with the
// region's shadow and border when the style asks for them. Nothing when the engine has no source.
void drawEffectRegion(QPainter& painter, const AnnotationElement& element, MosaicEngine& mosaic);

// A magnifier: `base` (the engine's base image, shown over the canvas) enlarged about the point the
// style's offset names from the lens centre, inside the lens, with its shadow and border. The
// content stays upright when the lens is rotated. With `kept` (the engine's), the shadow's pieces are
// kept for the next redraw as OutlinePasses keeps them.
void drawMagnifier(QPainter& painter, const QImage& base, const AnnotationElement& element, Size canvas,
                   ElementLayerCache* kept = nullptr);

// Every spotlight of a document at once: the canvas darkened with the first spotlight's fill colour
// except inside the holes (overlapping holes stay clear), then each hole's shadow (outside the hole
// only) and border. Nothing for an empty list.
void drawSpotlights(const std::vector<AnnotationElement>& spotlights, QPainter& painter, Size canvas);

// The outline of a rectangular region grown by `expandedBy` on every side, rotated with the element:
// corners rounded by the style's radius, limited to half the shorter side of the region, and grown
// along with it. Nothing for a geometry other than a rectangle.
std::optional<QPainterPath> regionOutlinePath(const AnnotationElement& element, double expandedBy);

} // namespace ElementDrawing
} // namespace tulvo::annotation
