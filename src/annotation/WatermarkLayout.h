#pragma once

// The grid of a watermark: one text repeated over the whole image in rotated, staggered tiles.
//
// The pattern is centred on one anchor, the canvas centre moved by the pattern's offset. Drawing,
// hit testing and every handle of a watermark take its centre from anchor() alone, so they agree
// wherever the watermark's rectangle lies.
//
// Angles are degrees, turning from the x axis towards the y axis of the canvas (clockwise on the
// image). Text sizes are those of ElementBounds::textSize; an empty text is laid out as a space.

#include "annotation/Coordinates.h"

#include <QString>

#include <array>
#include <vector>

namespace tulvo::annotation::WatermarkLayout {

// The centre of the centre tile: the canvas centre moved by `offset`.
Point anchor(Size canvas, Size offset);

// The centre of every tile needed to cover the canvas at the angle, row by row from the top of the
// pattern's own frame, each row left to right; odd rows are shifted by half a column. The tile in the
// middle of the middle row is the anchor. Empty when the canvas has no area.
std::vector<Point> tileCenters(const QString& text, double fontSize, double angleDegrees, double spacing,
                               Size offset, Size canvas);

// How far apart neighbouring tile centres lie in the pattern's own frame: along a row (width) and
// from one row to the next (height).
Size tileStep(const QString& text, double fontSize, double spacing);

// The corners of the centre tile (the text's box turned about the anchor): top-left, top-right,
// bottom-right, bottom-left in the tile's own frame.
std::array<Point, 4> centerTileCorners(const QString& text, double fontSize, double angleDegrees, Size offset,
                                       Size canvas);

// Whether `point` lies on the centre tile grown by `tolerance` on every side (edges included). An
// empty text or a canvas without area is never hit.
bool centerTileHitTest(const QString& text, double fontSize, double angleDegrees, Size offset, Size canvas,
                       Point point, double tolerance);

} // namespace tulvo::annotation::WatermarkLayout
