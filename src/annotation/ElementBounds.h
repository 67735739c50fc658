#pragma once

// Measurements of annotation elements in image pixels, in an element's own (unrotated) frame.

#include "annotation/Coordinates.h"

class QString;

namespace tulvo::annotation {
struct AnnotationElement;
}

namespace tulvo::annotation::ElementBounds {

// The block an annotation text takes in "Helvetica" at `fontSize`: the widest of its lines (an empty
// line is as wide as a space), but at least 0.6 × `fontSize`, by one line height per line plus a
// quarter line height between neighbouring lines. Lines are split at each line feed; the empty text
// is one empty line.
Size textSize(const QString& text, double fontSize);

// Room around a text's block, so a frame drawn on the box clears the glyphs.
inline constexpr double textMargin = 6;

// Ascent, descent and leading of "Helvetica" at `fontSize`.
double lineHeight(double fontSize);

// The box the editor treats as the element's extent (selection frame, marquee, repaint, the hit test
// of point-anchored kinds), in its own unrotated frame. A text is its block with a margin of 6 on
// every side, a step badge the square of half side max(fontSize, 12) about its point; both grow to
// take in a leader's tip and, for a bent leader, its control point. A rectangle is itself
// standardized, a path its points' box (the zero rectangle when empty), a point a box of no size, a
// segment its end points' box grown to its mid points or, when bent, to its control point (which
// lies beyond the curve, so the curve stays inside). Stroke width, heads and shadows are left out.
Rect visualBox(const AnnotationElement& element);

} // namespace tulvo::annotation::ElementBounds
