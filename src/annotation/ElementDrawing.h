#pragma once

// Drawing of one annotation element: the frame every kind shares, around what the element's kind
// object (ElementKind.h) paints. The document renderer calls it for each element in drawing order,
// and every surface that shows annotations (editor canvas, region overlay, pins, live overlay) draws
// through the renderer.
//
// Everything here paints with a QPainter whose coordinates are the base image's pixels (origin
// top-left, y down), so no flip is needed. Procedures keep no state between calls and leave the
// painter as they found it. Unusable input (a geometry of the wrong shape for the kind, a path
// without points) draws nothing and reports nothing.
//
// The shared frame of every kind lives here too: opacity, shadow, rotation about the body centre,
// compositing of several passes as one image, dash patterns and the halo colour. The text-like
// kinds, arrows and leaders, and the image and region kinds have their own files.

#include "annotation/AnnotationElement.h"
#include "annotation/Coordinates.h"
#include "annotation/RGBAColor.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>

#include <array>
#include <functional>
#include <optional>

class QPainter;
class QPen;

namespace tulvo::annotation {

class AnnotationImageDecodeCache;
class ElementLayerCache;
class MosaicEngine;
struct OutlinePicture;
struct OutlinePictures;

namespace ElementDrawing {

// Extra gap between lines of free text, as a fraction of the font's line height.
inline constexpr double textLineGapRatio = 0.25;
// Shadow blur when the style gives none: strokes, shapes, texts, images.
inline constexpr double drawnShadowBlur = 4;
// Shadow blur when the style gives none: mosaic, blur, magnifier and spotlight.
inline constexpr double effectShadowBlur = 5;
// The colour of every element shadow.
inline constexpr RGBAColor shadowColor{0, 0, 0, 0.5};
// Halos go dark around light colours and light around dark ones.
inline constexpr RGBAColor darkHalo{0, 0, 0, 0.85};
inline constexpr RGBAColor lightHalo{1, 1, 1, 0.9};
// Luma above which a colour counts as light.
inline constexpr double haloLumaThreshold = 0.6;

// Parts of an element left out while the editor shows them in an inline text field.
struct Hidden {
    // The watermark tile at the layout anchor.
    bool watermarkCenterTile = false;
    // A step badge's label (its circle and leader still draw).
    bool stepBadgeNumber = false;
    // A text's glyphs (its leader still draws) and a translated text's glyphs (its plate still draws).
    bool textGlyphs = false;
};

// Draws `element` with its opacity, shadow and rotation. `canvas` is the base image's pixel size;
// `mosaic` holds the censoring sources of the base image; `images` the decoded embedded pictures.
// Shadows are measured on the painter's device: a painter scaled for zooming does not scale them.
void draw(QPainter& painter, const AnnotationElement& element, Size canvas, MosaicEngine& mosaic,
          AnnotationImageDecodeCache& images, Hidden hidden = {});
// The same, decoding an embedded picture afresh: for callers that draw once.
void draw(QPainter& painter, const AnnotationElement& element, Size canvas, MosaicEngine& mosaic,
          Hidden hidden = {});

struct ShadowMetrics {
    // How far the shadow falls, in Qt's y-down space (positive y is down on the image).
    QPointF offset;
    // Fade distance of the shadow's edge (ShadowDrawing's blur).
    double blur = 0;

    bool operator==(const ShadowMetrics&) const = default;
};

// The style's shadow: its own offset and blur; or, with only a blur, an offset of half the blur
// straight down; or 2 pixels down with `defaultBlur`.
ShadowMetrics shadowMetrics(const AnnotationStyle& style, double defaultBlur);

// The halo that stands out against `color` (its alpha is ignored): darkHalo around a colour whose
// luma is above haloLumaThreshold, else lightHalo.
QColor outlineColor(const RGBAColor& color);

// The rectangle a region-like kind occupies, as stored (callers standardize it): a segment's
// spanned box, a rectangle itself, a path's bounding box (zero for an empty path), a point with no
// size.
Rect regionRect(const AnnotationElement& element);

// Kinds that paint several overlapping passes (halo under body, fill under stroke, leader under
// badge) must be composited as one image for their opacity and shadow to apply once to the whole.
bool needsGroupCompositing(const AnnotationElement& element);

// The element's dash and gap in image pixels, or nullopt when it is not dashed.
std::optional<std::array<double, 2>> dashLengths(const AnnotationElement& element);
// Sets the element's dash pattern on `pen` (nothing when it is not dashed). Qt measures dashes in
// pen widths, so set the pen's width first.
void applyLineDash(QPen& pen, const AnnotationElement& element);

// Turns the painter clockwise by the element's rotation about its body centre. Watermarks, arrows,
// lines and highlighters are never turned here, nor is an element without rotation.
void applyBodyRotation(QPainter& painter, const AnnotationElement& element);
// `path` turned as applyBodyRotation turns the painter (unchanged where that does nothing).
QPainterPath rotated(const QPainterPath& path, const AnnotationElement& element);

// A line: its segment straight, bent by its curvature or through its mid points, with round ends,
// over a wider halo when its style asks for an outline. Other geometries draw nothing. `kept` and
// `canvas` as for OutlinePasses.
void strokeLine(QPainter& painter, const AnnotationElement& element, ElementLayerCache* kept = nullptr,
                Size canvas = {});
// A shape kind's outline (a rectangle rounded by the style's corner radius, at most half its shorter
// side, or the ellipse inscribed in it): outlined, and filled under the outline when the style has a
// fill colour. Kinds without an outline draw nothing. `kept` and `canvas` as for OutlinePasses.
void drawShape(QPainter& painter, const AnnotationElement& element, ElementLayerCache* kept = nullptr,
               Size canvas = {});
// A freehand stroke, smoothed through its points. Needs a path of at least one point. `kept` and
// `canvas` as for OutlinePasses.
void drawFreehand(QPainter& painter, const AnnotationElement& element, ElementLayerCache* kept = nullptr,
                  Size canvas = {});
// A highlighter stroke: wide, translucent and multiplied onto what lies under it, through its points
// as stored. Needs a path of at least one point.
void drawHighlighter(QPainter& painter, const AnnotationElement& element);

// Width of the halo on each side of a line's body.
double lineHaloWidth(const AnnotationStyle& style);

// Fills `path` with `color`, or strokes it with `pen`, as QPainter's fillPath and strokePath do.
// Qt's rasterizer is several times slower on a long outline (a line of glyphs and its halo) in a
// translucent colour than in an opaque one, so such an outline is laid opaque into a layer over
// its bounds, and the layer goes onto the painter once at the colour's alpha. Short outlines, other
// brushes and composition modes are drawn directly.
void fillOutline(QPainter& painter, const QPainterPath& path, const QColor& color);
void strokeOutline(QPainter& painter, const QPainterPath& path, const QPen& pen);

// The picture fillOutline and strokeOutline would lay for the outline, to be kept and laid again
// with layOutlinePicture: the outline painted into a clear layer over its bounds, opaque and laid
// at the colour's alpha where those lay it so, else in its own colour and laid as it is. Laid on
// an unclipped painter at full opacity that composites source over onto a device of one pixel per
// unit, it gives exactly the pixels of fillOutline and strokeOutline. A stroke needs a pen of some
// width in a plain colour.
OutlinePicture fillOutlinePicture(const QPainter& painter, const QPainterPath& path, const QColor& color);
OutlinePicture strokeOutlinePicture(const QPainter& painter, const QPainterPath& path, const QPen& pen);
// Lays `picture` in the device's own coordinates at the painter's opacity times its own.
void layOutlinePicture(QPainter& painter, const OutlinePicture& picture);

// The outlines of one element, filled and stroked one after another onto a painter. With `kept` (the
// caller's, for a canvas of `canvas`), the pictures they are laid through are kept for the next
// redraw of the same element through the same painter, wherever laying a picture gives the very
// pixels drawing would: on an unclipped painter at full opacity compositing source over onto a device
// of one pixel per unit, with pens of some width. An element drawn once (a flattening) is drawn directly;
// drawn a second time the same way, its pictures are made and kept; later redraws only lay them, and done()
// tells the caller that nothing is left to draw.
class OutlinePasses {
public:
    // How an outline goes on when drawn directly: as QPainter fills and strokes it, or as fillOutline
    // and strokeOutline lay it.
    enum class Laying { asPainted, longTranslucentThroughLayer };
    // What of the element the passes draw: its body, or the soft shadow a region casts, which is kept
    // apart from the region's border.
    enum class Part { body, shadow };

    // `hidden` names the parts of the element left out of this drawing.
    OutlinePasses(QPainter& painter, const AnnotationElement& element, ElementLayerCache* kept, Size canvas,
                  Hidden hidden = {}, Part part = Part::body);
    ~OutlinePasses();
    OutlinePasses(const OutlinePasses&) = delete;
    OutlinePasses& operator=(const OutlinePasses&) = delete;

    bool done() const { return m_done; }
    // Tells that the caller paints something itself, which no picture keeps: nothing of the element
    // is kept from now on.
    void paintDirectly();
    void fill(const QPainterPath& path, const QColor& color, Laying laying);
    void stroke(const QPainterPath& path, const QPen& pen, Laying laying);
    // Any single drawing call through `paint`, which touches nothing outside `reach` (the painter's
    // coordinates) and goes on as painted.
    void paint(const QRectF& reach, const std::function<void(QPainter&)>& paint);

private:
    // Whether a picture laid on the painter now gives the pixels drawing would.
    bool laysExactly() const;
    // Stops keeping the element's pictures, for this drawing and the next.
    void giveUp();

    QPainter& m_painter;
    OutlinePictures* m_recording = nullptr;
    bool m_done = false;
};

} // namespace ElementDrawing

} // namespace tulvo::annotation
