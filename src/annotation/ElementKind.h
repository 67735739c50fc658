#pragma once

// What sets one kind of annotation element apart from the others: its stored name and payload, how
// it draws, the body it measures and turns about, how the pointer finds it, which grips it shows and
// what a drag on them does. One object per kind, found through kindOf(); the shared drawing, hit
// testing, handle and resizing procedures ask the element's object rather than testing its kind, so a
// new kind is one new file and one row of the table in ElementKinds.cpp.
//
// The objects keep no state; every call takes the element it is about.

#include "annotation/AnnotationElement.h"
#include "annotation/Coordinates.h"
#include "annotation/ElementDrawing.h"
#include "annotation/SelectionHandles.h"

#include <QPainterPath>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

class QPainter;

namespace tulvo::annotation {

class AnnotationImageDecodeCache;
class MosaicEngine;

// What drawing one element may use besides the element: the base image's pixel size, the censoring
// sources of the base image, the decoded embedded pictures and what is left out while being edited.
struct KindPainting {
    Size canvas;
    MosaicEngine& mosaic;
    AnnotationImageDecodeCache& images;
    ElementDrawing::Hidden hidden;
};

// How a drag on one handle reaches the element: the pointer in the element's unrotated frame and the
// two drag flags (`keepAspect` already turned for a kind that keeps its proportions by default).
struct HandleDrag {
    Handle handle;
    Point pointer;
    bool keepAspect = false;
    bool fromCenter = false;
};

class ElementKind {
public:
    virtual ~ElementKind() = default;

    // The key naming the kind in stored JSON.
    virtual std::string_view name() const = 0;
    // The kind from the value stored under its key ({} or {"_0": payload}); `path` names that value.
    virtual Decoded<AnnotationKind> decode(const nlohmann::json& value,
                                           const coding::CodingPath& path) const = 0;

    // What the kind paints, on a painter already set up with the element's opacity and, for a kind
    // that turnsWithPainter(), its rotation.
    virtual void paint(QPainter& painter, const AnnotationElement& element,
                       const KindPainting& with) const = 0;
    // Whether the painter is turned by the element's rotation before paint(); the other kinds turn
    // inside their own drawing or never.
    virtual bool turnsWithPainter() const { return false; }
    // Several overlapping passes (halo under body, fill under stroke, leader under badge) that must be
    // composited as one image for the opacity and shadow to apply once to the whole.
    virtual bool needsGroupCompositing(const AnnotationStyle&) const { return false; }
    // The regions cast their own shadows; the shared frame casts none for them.
    virtual bool castsOwnShadow() const { return false; }
    // Multiplied with the image under it, which an offscreen layer cannot do.
    virtual bool blendsWithImage() const { return false; }
    // May paint anywhere on the canvas (a watermark tiles it), so no box bounds what it paints.
    virtual bool paintsWholeCanvas() const { return false; }
    // Paints glyphs, which reach beyond the geometry by a part of the font size.
    virtual bool drawsGlyphs() const { return false; }
    // Computed from the base image under it: mosaic, blur and magnifier.
    virtual bool isRegionEffect() const { return false; }
    // The outline a shape kind fills and strokes, in its unrotated frame; nothing for other kinds.
    virtual std::optional<QPainterPath> shapeOutline(const AnnotationElement&) const { return std::nullopt; }

    // The dash of a dashed element whose style gives none, and how much wider than usual its gaps are.
    virtual double defaultDashLength(const AnnotationStyle& style) const;
    virtual double dashGapScale() const { return 1; }

    // Whether the style's rotation turns the element; the others ignore a stored rotation.
    virtual bool supportsRotation() const { return true; }

    // Whether the element can draw a leader to a tip (texts and step badges).
    virtual bool supportsLeader() const { return false; }
    // The box the element's body takes in its unrotated frame: what a leader starts from and a
    // point-anchored element turns about. The geometry's bounding box unless the kind measures it.
    virtual Rect bodyRect(const AnnotationElement& element) const { return element.geometry.boundingBox(); }
    // Where a leader leaves `body` (the element's bodyRect()); nothing when it never leaves it.
    virtual std::optional<Point> leaderStart(const AnnotationElement&, const Rect& body) const
    {
        return body.center();
    }
    // The extent of a point-anchored body, its leader left out (ElementBounds::visualBox adds it).
    virtual Rect visualBody(const AnnotationElement& element) const { return bodyRect(element); }
    // The frame the editor draws around the selected element and places its rotate zones at.
    virtual Rect frameBox(const AnnotationElement& element) const;

    // Whether `q` (the element's unrotated frame) hits an element stored over the rectangle `box`
    // (standardized), within `tolerance`; `threshold` is the room a stroke gets. A filled box is hit
    // anywhere inside, an unfilled one near its border.
    virtual bool hitsBox(const AnnotationElement& element, const Rect& box, Point q, double tolerance,
                         double threshold) const;
    // A path drawn as a smooth curve through its points rather than as their polyline.
    virtual bool smoothsPath() const { return false; }
    // Whether the editor can put a new point into the element (the segment kinds always can).
    virtual bool takesInsertedPoints(const AnnotationElement& element) const;

    // The grips of an element stored over a rectangle (`box`, standardized): its eight box handles,
    // and the corner-radius grip for a kind whose corners round.
    virtual std::vector<HandlePoint> boxHandles(const AnnotationElement& element, const Rect& box) const;
    // The grips a point-anchored body shows besides its leader's.
    virtual std::vector<HandlePoint> bodyHandles(const AnnotationElement& element, const Rect& body) const;
    // Whether the corner-radius grip shows on the kind's box.
    virtual bool roundsCorners() const { return false; }
    // Whether a drag keeps the element's proportions unless it is constrained.
    virtual bool keepsAspect() const { return false; }
    // A drag the kind answers itself, before the shared handles do; nothing leaves it to them.
    virtual std::optional<AnnotationElement> drag(const AnnotationElement&, const HandleDrag&) const
    {
        return std::nullopt;
    }
};

// The object of a kind, from the table.
const ElementKind& kindOf(AnnotationKind::Case kind);
inline const ElementKind& kindOf(const AnnotationKind& kind)
{
    return kindOf(kind.kind());
}
inline const ElementKind& kindOf(const AnnotationElement& element)
{
    return kindOf(element.kind.kind());
}

// The key of a kind's payload in its stored object.
inline constexpr std::string_view kindPayloadKey = "_0";

// Every kind's stored name, in the order of the cases.
std::span<const std::string_view> kindNames();

// The decoding of the kinds that carry a text (text, step badge, watermark): {"_0": "<text>"}.
Decoded<QString> decodeTextPayload(const nlohmann::json& value, const coding::CodingPath& path);
// The payload value of a kind that carries one, with the path that names it.
struct KindPayload {
    const nlohmann::json* value;
    coding::CodingPath path;
};
Decoded<KindPayload> requirePayload(const nlohmann::json& value, const coding::CodingPath& path);

} // namespace tulvo::annotation
