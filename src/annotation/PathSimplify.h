#pragma once

// Thinning of recorded strokes: a freehand stroke holds a point for every pointer move, far more than
// its shape needs. Ramer–Douglas–Peucker drops points as long as the polyline stays within a
// tolerance of the recorded one.

#include "annotation/Coordinates.h"

#include <vector>

namespace tulvo::annotation::PathSimplify {

// The tolerance of the editor's freehand strokes, in image pixels.
inline constexpr double freehandTolerance = 3;

// The points that keep the polyline within `tolerance` of `points`: a subsequence of them, in their
// order, always with the first and the last. Two points or fewer, or a tolerance that is not above 0,
// come back unchanged.
std::vector<Point> simplify(const std::vector<Point>& points, double tolerance);

} // namespace tulvo::annotation::PathSimplify
