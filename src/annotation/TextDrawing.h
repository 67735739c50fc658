#pragma once

// The text-bearing elements: free text, numbered step badges, the tiled watermark and translated
// text laid over the block it replaces.
//
// Image coordinates (y down), the space the painter is set up in; text is set upright in
// "Helvetica" and "Helvetica-Bold" of AnnotationFonts at fractional pixel sizes.

#include "annotation/Coordinates.h"

#include <optional>

class QPainter;
class QString;

namespace tulvo::annotation {

struct AnnotationElement;
class ElementLayerCache;
struct TranslatedBlock;

namespace ElementDrawing {

// Draws the glyphs of a text element (its leader is drawn by drawTextLeader): each line left-aligned
// at the anchor, the first line's ascent starting there, lines 1.25 line heights apart, with a halo
// when the text outline is on. An empty text draws nothing. With `kept` (the caller's, for a canvas
// of `canvas`), the pictures the outlines are laid through are kept for the next redraw of the same
// element through the same painter.
void drawTextGlyphs(QPainter& painter, const AnnotationElement& element, ElementLayerCache* kept = nullptr,
                    Size canvas = {});
// A text element whole: its leader, then its glyphs unless `hideGlyphs` (they are being edited in
// place). With `kept`, the pictures of a solid leader are kept with those of the glyphs.
void drawText(QPainter& painter, const AnnotationElement& element, ElementLayerCache* kept, Size canvas,
              bool hideGlyphs);

// Where a step badge's leader begins: where it leaves the circle, pulled back under the circle by the
// leader's width (8 without one). Nothing when the badge has no leader tip or the tip lies within 1 of
// its centre.
std::optional<Point> stepBadgeLeaderStart(const AnnotationElement& element);

// Draws a step badge: its leader, the circle and, unless `hideNumber`, the label centred in it.
// `kept` and `canvas` as for OutlinePasses.
void drawStepBadge(QPainter& painter, const QString& label, const AnnotationElement& element, bool hideNumber,
                   ElementLayerCache* kept = nullptr, Size canvas = {});

// Draws every tile of a watermark over a canvas of `canvas`; `hideCenterTile` leaves out the one tile
// at the pattern's anchor (while its text is being edited in place). With `kept`, the tile pictures
// of a dense pattern are kept there for the next redraw of the same element through the same painter.
void drawWatermark(QPainter& painter, const QString& text, const AnnotationElement& element, Size canvas,
                   bool hideCenterTile, ElementLayerCache* kept = nullptr);

// Draws a translated block: the plate when the style has a fill colour, then, unless `hideGlyphs`,
// the displayed text flowing down from the top of the block and clipped to it.
void drawTranslatedBlock(QPainter& painter, const TranslatedBlock& block, const AnnotationElement& element,
                         bool hideGlyphs);

} // namespace ElementDrawing

} // namespace tulvo::annotation
