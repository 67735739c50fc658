#pragma once

// Curves of two-point strokes (lines, arrows, callout leaders) and the live bending of a line while
// it is dragged out.
//
// A stroke bends in one of two ways: by its style's `curvature`, a quadratic Bézier whose apex (its
// point at t = 1/2) lies `curvature` image units from the chord's middle along the unit normal
// n = (-(to.y - from.y), to.x - from.x) / |to - from|, or through its style's `midPoints`, a
// centripetal Catmull-Rom spline. Drawing, hit testing, handles and bounds all work on the same
// polyline, the stroke's spine.

#include "annotation/AnnotationStyle.h"
#include "annotation/Coordinates.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace tulvo::annotation {

namespace SegmentCurve {

// Chord length at and above which a drawn bend that has a side keeps its ratio to the chord.
inline constexpr double kBendDirectionThreshold = 300;
// Largest bend offset as a fraction of the chord length.
inline constexpr double kMaxBendRatio = 0.25;
// Pointer deviation from the chord needed to start a bend.
inline constexpr double kBendMinDeviation = 30;
// Pointer deviation needed to start a bend while the chord is at the threshold length or longer.
inline constexpr double kBendReEngageDeviation = 60;

// The quadratic Bézier control point of a bend: chord middle + 2 * curvature * n. The chord middle
// for a zero curvature or a zero-length chord.
Point control(Point from, Point to, double curvature);
// The curve's point at t = 1/2: chord middle + curvature * n (the chord middle when straight).
Point apex(Point from, Point to, double curvature);
// The curvature whose apex is `apex`: (apex - chord middle) . n; 0 for a zero-length chord.
double curvature(Point from, Point to, Point apex);

// The quadratic Bézier from `from` over `control` to `to` at t = j/m, j = 0 ... m, where m is
// `count`, or 2 when `count` is below 3: m + 1 points, the first and last exactly the end points.
std::vector<Point> samples(Point from, Point control, Point to, int count);
// The number of intervals samples() takes for `count`.
inline int bezierIntervals(int count)
{
    return count < 3 ? 2 : count;
}
// Point j of `intervals` of that curve, exactly as samples() has it.
inline Point bezierPoint(Point from, Point control, Point to, int j, int intervals)
{
    const double t = static_cast<double>(j) / intervals;
    const double u = 1 - t;
    return from * (u * u) + control * (2 * u * t) + to * (t * t);
}

// One gap of the centripetal Catmull-Rom spline, from p1 to p2, shaped by their neighbours p0 and
// p3 (an end point stands in for a missing neighbour).
class SplineGap {
public:
    SplineGap(Point p0, Point p1, Point p2, Point p3);
    // The point k of `steps` equal knot steps into the gap, for 0 < k < steps.
    Point at(int k, int steps) const;

private:
    Point m_p0;
    Point m_p1;
    Point m_p2;
    Point m_p3;
    double m_t1 = 0;
    double m_t2 = 0;
    double m_t3 = 0;
};

// The samples per gap splineSamples() takes for `perSegment`.
inline int splineSteps(int perSegment)
{
    return perSegment < 3 ? 2 : perSegment;
}

// Hands the points of splineSamples() through the `count` points `at(0)` ... `at(count - 1)` to
// `visit` in order, without building the polyline, and stops at the first one `visit` returns true
// for: whether there was one. Pointer tests stop at the first point they need.
template <typename At, typename Visit>
bool walkSpline(std::size_t count, const At& at, int perSegment, Visit&& visit)
{
    if (count < 3) {
        for (std::size_t i = 0; i < count; ++i)
            if (visit(at(i))) return true;
        return false;
    }
    const int steps = splineSteps(perSegment);
    if (visit(at(0))) return true;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const SplineGap gap(at(i == 0 ? 0 : i - 1), at(i), at(i + 1), at(std::min(i + 2, count - 1)));
        for (int k = 1; k < steps; ++k)
            if (visit(gap.at(k, steps))) return true;
        // The last sample of a gap is the next point itself, so handles and hit tests meet the
        // user's points exactly rather than within rounding.
        if (visit(at(i + 1))) return true;
    }
    return false;
}

// The centripetal Catmull-Rom polyline through the points, `perSegment` samples per gap (2 when
// below 3) after the first point. Fewer than three points come back unchanged. The result passes
// through every input point and stays finite for coincident neighbours.
std::vector<Point> splineSamples(const std::vector<Point>& points, int perSegment);

// The points a stroke's spline runs through: `from`, the mid points in order, `to`.
std::vector<Point> throughMidPoints(Point from, const std::vector<Point>& midPoints, Point to);
// The same points read in place, for walkSpline().
class MidPointPath {
public:
    MidPointPath(Point from, const std::vector<Point>& midPoints, Point to)
        : m_from(from), m_midPoints(midPoints), m_to(to)
    {
    }
    std::size_t size() const { return m_midPoints.size() + 2; }
    Point operator()(std::size_t i) const
    {
        if (i == 0) return m_from;
        return i <= m_midPoints.size() ? m_midPoints[i - 1] : m_to;
    }

private:
    Point m_from;
    const std::vector<Point>& m_midPoints;
    Point m_to;
};

// The polyline of a two-point stroke under its style: the spline through the mid points when there
// are any (the curvature is then ignored), else [from, to] when straight, else the bend sampled
// with 2 * perSegment intervals (at least 2).
std::vector<Point> spine(Point from, Point to, const AnnotationStyle& style, int perSegment);
// Hands the points of spine() to `visit` as walkSpline() does.
template <typename Visit>
bool walkSpine(Point from, Point to, const AnnotationStyle& style, int perSegment, Visit&& visit)
{
    if (style.midPoints && !style.midPoints->empty()) {
        const MidPointPath through(from, *style.midPoints, to);
        return walkSpline(through.size(), through, perSegment, visit);
    }
    if (style.curvature == 0) return visit(from) || visit(to);
    const Point bend = control(from, to, style.curvature);
    const int intervals = bezierIntervals(std::max(2 * perSegment, 2));
    for (int j = 0; j <= intervals; ++j)
        if (visit(bezierPoint(from, bend, to, j, intervals))) return true;
    return false;
}

// The signed distance (positive on the side of n) of the path point farthest from the chord line,
// the first one on a tie; nothing when it is nearer than `minDeviation` or the chord has no length.
// An empty path gives 0 when `minDeviation` is at most 0.
std::optional<double> pathBendOffset(Point start, Point end, const std::vector<Point>& path,
                                     double minDeviation);

} // namespace SegmentCurve

namespace DraftBend {

struct Decision {
    // -1 or +1; nothing when there is no bend.
    std::optional<double> side;
    std::optional<double> offset;

    bool operator==(const Decision&) const = default;
};

// The side rule of a drawn bend: an offset on the committed side (or with no side committed yet)
// bends with the offset's side, anything else does not bend.
Decision decide(std::optional<double> offset, std::optional<double> committedSide);

} // namespace DraftBend

// The bend a stroke shows while it is drawn, easing towards the bend its gesture asks for: each step
// (60 a second) covers a fixed part of the gap and lands on the target once the gap is under the snap
// distance. The owner runs the steps on its own timer.
struct DraftBendEasing {
    static constexpr double kStepInterval = 1.0 / 60.0;
    static constexpr double kFraction = 0.22;
    static constexpr double kSnap = 0.5;

    // The bend asked for.
    double target = 0;
    // The bend shown.
    double displayed = 0;

    bool settled() const { return displayed == target; }
    // One step towards the target; false once it has landed (no further step is needed).
    bool step();
    // Lands on the target at once; false when it was there already.
    bool finish();

    bool operator==(const DraftBendEasing&) const = default;
};

// The bend of a line or arrow while it is being dragged out: the pointer's path since the drag
// began decides whether the stroke bends, to which side and how far, so a curved stroke can be
// drawn in one gesture. Owned by whoever drives the drag: `reset` when a stroke starts, `update` on
// every drag event (its result is the stroke's curvature), `pinStraight` instead of `update` while
// the drag is angle-constrained.
class DraftBendGesture {
public:
    // How far the chord must shrink, beyond halving, before the gesture starts over.
    static constexpr double kRetractionSlack = 30;

    DraftBendGesture() = default;

    // Starts the gesture over at `point`.
    void reset(Point point);
    // Same as `reset`: a constrained drag has no bend, and releasing the constraint starts afresh.
    void pinStraight(Point point);

    // The curvature for the chord from `chordFrom` to `chordTo` with the pointer at `current`.
    //
    // A bend starts once the pointer strays kBendMinDeviation from the chord (kBendReEngageDeviation
    // once the chord reaches kBendDirectionThreshold), follows the farthest deviation up to
    // kMaxBendRatio of the chord, and keeps its ratio while the chord is at the threshold or longer.
    // Coming back under the threshold after that starts the path over from the current point. A
    // bend that falls under the deviation threshold or swaps sides is released: the stroke stays
    // straight until the gesture starts over, on `reset` or when the chord is pulled back to less
    // than half its longest length by more than kRetractionSlack.
    double update(Point chordFrom, Point chordTo, Point current);

private:
    // Pointer positions since the gesture (re)started.
    std::vector<Point> m_path;
    // Committed bend side, -1 or +1.
    std::optional<double> m_side;
    // The chord has reached kBendDirectionThreshold.
    bool m_locked = false;
    // A bend was active and has been dropped.
    bool m_released = false;
    // Longest chord since the gesture (re)started.
    double m_maxLength = 0;
    // Committed bend offset divided by the chord length.
    std::optional<double> m_ratio;
};

} // namespace tulvo::annotation
