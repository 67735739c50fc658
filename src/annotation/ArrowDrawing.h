#pragma once

// Arrows and the leaders of callouts.
//
// An arrow is one filled shape: a shaft that widens from a round tail towards a triangular head, with
// head and shaft shrinking together on short arrows. A leader is the thin arrow from a text's or a
// step badge's body to the tip its style places elsewhere on the image; its shaft keeps one width.
//
// Everything is in image coordinates (y down), the space the painter is set up in.

#include "annotation/Coordinates.h"

#include <QPainterPath>

#include <cstddef>
#include <optional>
#include <vector>

class QPainter;

namespace tulvo::annotation {

struct AnnotationElement;
class ElementLayerCache;

namespace ElementDrawing {

class OutlinePasses;

// ---- Leaders ----

// The parts a leader's outline is made of.
struct LeaderShape {
    // The centre line from the start to the tip.
    std::vector<Point> spine;
    // The spine point that begins the spine segment holding the head's base.
    std::size_t baseIndex = 0;
    // The middle of the head's base, on the spine.
    Point base;
    // Unit vector across the head's axis (base to tip).
    Point headNormal;
    Point tip;
    double shaftHalf = 0;
    double headHalf = 0;
};

// The shape of a leader of `lineWidth` from `from` to `to`: straight, bent over the quadratic
// `control` point, or along `spineOverride` when given. Nothing when the leader is 1 long or shorter,
// or the given spine has fewer than two points.
std::optional<LeaderShape> leaderShape(Point from, Point to, std::optional<Point> control,
                                       const std::optional<std::vector<Point>>& spineOverride,
                                       double lineWidth);

// The closed outline of a solid leader: a shaft of one width with a flat tail and the head. Nothing
// where leaderShape gives nothing.
std::optional<QPainterPath> leaderArrowPath(Point from, Point to, std::optional<Point> control,
                                            const std::optional<std::vector<Point>>& spineOverride,
                                            double lineWidth);

// The leader of a text or step badge as drawn from `from` to its tip: the centre line follows the
// element's mid points when it has any, else its bend.
struct LeaderRoute {
    Point from;
    Point to;
    std::optional<Point> control;
    std::optional<std::vector<Point>> spine;
    double width = 0;
};

// The route from `start` to the element's leader tip; nothing when the element has no tip.
std::optional<LeaderRoute> leaderRoute(const AnnotationElement& element, Point start);

std::optional<LeaderShape> leaderShape(const LeaderRoute& route);
std::optional<QPainterPath> leaderArrowPath(const LeaderRoute& route);

// Draws a dashed leader (stroked shaft, filled head), with its halo when the element's text outline
// is on. Draws nothing for a leader too short to have a shape.
void drawDashedLeader(QPainter& painter, const AnnotationElement& element, const LeaderRoute& route);

// Draws the leader of a text element (before its glyphs). Nothing without a leader tip, or when the
// whole leader lies inside the text. With `passes` (the element's, on the same painter), a solid
// leader goes through them, so its pictures are kept with the glyphs'; a dashed one is painted
// directly, and nothing of the element is kept.
void drawTextLeader(QPainter& painter, const AnnotationElement& element,
                    ElementDrawing::OutlinePasses* passes = nullptr);

// ---- Arrows ----

// The measures of a drawn arrow.
struct ArrowShape {
    // The centre line from the tail to the tip, and the length along it up to each of its points.
    std::vector<Point> centerLine;
    std::vector<double> lengths;
    // Whether the centre line runs through the style's mid points; otherwise it is the quadratic
    // curve over `control` (the chord's middle when straight).
    bool throughMidPoints = false;
    Point control;

    double headLength = 0;
    double shaftWidth = 0;
    double tailHalf = 0;
    double baseHalf = 0;
    double headHalf = 0;

    // The centre-line point that begins the segment holding the head's base.
    std::size_t baseIndex = 0;
    Point base;
    // Unit vector across the head's axis (base to tip).
    Point headNormal;
    Point tip;

    double totalLength() const { return lengths.empty() ? 0 : lengths.back(); }
};

// The shape of an arrow element; nothing without segment geometry or for an arrow 3 long or shorter.
std::optional<ArrowShape> arrowShape(const AnnotationElement& element);

// The closed outline of a solid arrow: the tapering shaft with its round tail, and the head.
QPainterPath arrowOutline(const ArrowShape& shape);

// Draws an arrow element; every arrow has a head, whatever its style's head field says. `kept` and
// `canvas` as for OutlinePasses.
void drawArrow(QPainter& painter, const AnnotationElement& element, ElementLayerCache* kept = nullptr,
               Size canvas = {});

} // namespace ElementDrawing

} // namespace tulvo::annotation
