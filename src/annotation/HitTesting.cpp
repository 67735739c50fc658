#include "annotation/HitTesting.h"

#include "annotation/ElementBounds.h"
#include "annotation/ElementKind.h"
#include "annotation/ElementRotation.h"
#include "annotation/LeaderSupport.h"
#include "annotation/SegmentCurve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tulvo::annotation::HitTesting {

namespace {

// However thin a stroke, the pointer gets at least this much room.
constexpr double kMinimumStrokeThreshold = 5;
constexpr double kMinimumLeaderThreshold = 5;
// A little more room when telling a leader from its body, so grabbing a leader is easy.
constexpr double kMinimumLeaderOverThreshold = 6;
// Samples per spline segment or half-bend of a stroke's spine, of a freehand stroke's curve and of
// a leader's spine: the curves as they are drawn, closely enough for a pointer.
constexpr int kStrokeSamples = 16;
constexpr int kFreehandSamples = 8;
constexpr int kLeaderSamples = 8;
// An ellipse at most this thin is tested as its rectangle.
constexpr double kThinEllipse = 0.5;
// Below this ratio a point counts as the ellipse's centre.
constexpr double kCentreRatio = 0.0001;
// Not less than the floor the spline puts under the distance between neighbouring points.
constexpr double kSplineGapFloor = 1;
// Relative slack for points sampled on a curve, which may stray from its hull by rounding.
constexpr double kSampleRounding = 1e-9;

double strokeThreshold(const AnnotationElement& element, double tolerance)
{
    return std::max(kMinimumStrokeThreshold, element.style.lineWidth * 0.5 + tolerance);
}

double leaderHalfWidth(const AnnotationStyle& style)
{
    return style.resolvedLeaderWidth() * 0.5;
}

// An axis-aligned box grown point by point, for the cheap ways out before a curve is walked.
class Box {
public:
    static Box around(Point p)
    {
        Box box;
        box.m_minX = box.m_maxX = p.x;
        box.m_minY = box.m_maxY = p.y;
        box.m_finite = std::isfinite(p.x) && std::isfinite(p.y);
        return box;
    }
    // A box that turns no point away.
    static Box everywhere()
    {
        Box box;
        box.m_finite = false;
        return box;
    }
    static Box of(const Rect& rect)
    {
        Box box = around({rect.minX(), rect.minY()});
        box.add({rect.maxX(), rect.maxY()});
        return box;
    }

    void add(Point p)
    {
        m_minX = std::min(m_minX, p.x);
        m_maxX = std::max(m_maxX, p.x);
        m_minY = std::min(m_minY, p.y);
        m_maxY = std::max(m_maxY, p.y);
        m_finite = m_finite && std::isfinite(p.x) && std::isfinite(p.y);
    }
    void add(const Box& other)
    {
        add(Point{other.m_minX, other.m_minY});
        add(Point{other.m_maxX, other.m_maxY});
        m_finite = m_finite && other.m_finite;
    }
    // Every side moved out by `reach`.
    Box grown(double reach) const
    {
        Box box = *this;
        box.m_minX -= reach;
        box.m_minY -= reach;
        box.m_maxX += reach;
        box.m_maxY += reach;
        box.m_finite = box.m_finite && std::isfinite(reach);
        return box;
    }
    // The square of the longest distance between a point of this box and a point of `other`.
    double farthestSquared(const Box& other) const
    {
        const double dx = std::max(other.m_maxX - m_minX, m_maxX - other.m_minX);
        const double dy = std::max(other.m_maxY - m_minY, m_maxY - other.m_minY);
        return dx * dx + dy * dy;
    }

    // Whether `p` may lie within `reach` of something inside the box turned by any angle about the
    // box's centre, or about a point within rounding of it: whether it lies within the disc holding
    // every such turn. A cheap way out before the exact centre of a turned element is found.
    bool mayReachTurned(Point p, double reach) const
    {
        if (!m_finite) return true;
        const double margin = slack(reach);
        const double radius = std::hypot(m_maxX - m_minX, m_maxY - m_minY) * 0.5 + margin;
        const double dx = p.x - (m_minX + m_maxX) * 0.5;
        const double dy = p.y - (m_minY + m_maxY) * 0.5;
        return dx * dx + dy * dy <= radius * radius;
    }

    // The box grown by `reach` and its rounding slack, as mayReach() bounds it; none when it
    // proves nothing.
    std::optional<Rect> reachRect(double reach) const
    {
        if (!m_finite || !std::isfinite(reach)) return std::nullopt;
        const double margin = slack(reach);
        return Rect::spanning({m_minX - margin, m_minY - margin}, {m_maxX + margin, m_maxY + margin});
    }

    // Whether `p` may lie within `reach` of something inside the box (edges included). A box that
    // took in a coordinate that is not a finite number proves nothing (min and max pass such a
    // number over), so it keeps every point.
    bool mayReach(Point p, double reach) const
    {
        if (!m_finite) return true;
        const double margin = slack(reach);
        return p.x >= m_minX - margin && p.x <= m_maxX + margin && p.y >= m_minY - margin &&
               p.y <= m_maxY + margin;
    }

private:
    // `reach` and the rounding of points computed on a curve and of distances measured to them.
    double slack(double reach) const
    {
        return reach + kSampleRounding * (1 + std::abs(reach) + std::abs(m_minX) + std::abs(m_maxX) +
                                          std::abs(m_minY) + std::abs(m_maxY));
    }

    double m_minX = 0;
    double m_minY = 0;
    double m_maxX = 0;
    double m_maxY = 0;
    bool m_finite = true;
};

// Whether `p` lies within `threshold` of the polyline whose points `walk` hands out (a walk of
// SegmentCurve), stopping at the first segment near enough.
template <typename Walk> bool nearPolyline(Point p, double threshold, Walk&& walk)
{
    bool started = false;
    Point previous;
    return walk([&](Point point) {
        const bool near = started && distanceToSegment(p, previous, point) <= threshold;
        started = true;
        previous = point;
        return near;
    });
}

bool withinOfPolyline(Point p, const std::vector<Point>& points, double threshold)
{
    for (std::size_t i = 1; i < points.size(); ++i)
        if (distanceToSegment(p, points[i - 1], points[i]) <= threshold) return true;
    return false;
}

// The box holding the centripetal Catmull-Rom spline through the `count` points `at(i)` (their
// polyline when there are fewer than three). Each gap of the spline is one cubic, which lies inside
// the hull of its Bézier control points; those follow from the cubic's points at a third and two
// thirds of the gap.
template <typename At> Box splineHull(std::size_t count, const At& at)
{
    Box box = Box::around(at(0));
    if (count < 3) {
        for (std::size_t i = 1; i < count; ++i)
            box.add(at(i));
        return box;
    }
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const SegmentCurve::SplineGap gap(at(i == 0 ? 0 : i - 1), at(i), at(i + 1),
                                          at(std::min(i + 2, count - 1)));
        const Point c0 = at(i);
        const Point c1 = gap.at(1, 3);
        const Point c2 = gap.at(2, 3);
        const Point c3 = at(i + 1);
        box.add((c0 * -5 + c1 * 18 + c2 * -9 + c3 * 2) * (1.0 / 6));
        box.add((c0 * 2 + c1 * -9 + c2 * 18 + c3 * -5) * (1.0 / 6));
        box.add(c3);
    }
    return box;
}

// How far a gap of the centripetal Catmull-Rom spline may stray from its ends, given the square of
// their distance (or a bound on it). The gap's cubic lies in the hull of its ends p1, p2 and of its
// Bézier control points p1 + m1 g12 / 3 and p2 − m2 g12 / 3, where the g are the knot gaps (square
// roots of the point distances) and m1, m2 the tangents at the ends. With u = (p1 − p0) / g01 and
// w = (p2 − p1) / g12, each at most as long as its knot gap,
//   m1 = u + w − (g01 u + g12 w) / (g01 + g12) = (g12 u + g01 w) / (g01 + g12),
// at most 2 g01 g12 / (g01 + g12) < 2 g12 long; likewise m2. So each control point lies within
// (2/3) g12² = (2/3) |p2 − p1| of its end. The spline floors a gap's length at its epsilon; this
// floors it higher, which only loosens the bound.
double gapReach(double squaredLength)
{
    return 2.0 / 3 * std::max(std::sqrt(squaredLength), kSplineGapFloor);
}

// A box holding the centripetal Catmull-Rom spline through `count` points, each known only to lie
// in the box `at(i)`: every gap within gapReach() of its ends, measured between their boxes'
// farthest points. Looser than splineHull but found without evaluating the spline.
template <typename At> Box quickSplineBox(std::size_t count, const At& at)
{
    Box box = at(0);
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const Box from = at(i);
        const Box to = at(i + 1);
        const double reach = gapReach(from.farthestSquared(to));
        box.add(from.grown(reach));
        box.add(to.grown(reach));
    }
    return box;
}

// Looser again, in one pass for long strokes: the points' box grown by the reach of the longest gap.
// Plain running minima and maxima, so the pass stays a few instructions a point; a coordinate that is
// not a finite number makes the sum of the squared steps one too, and the box then proves nothing.
Box onePassSplineBox(const std::vector<Point>& points)
{
    Point low = points.front();
    Point high = low;
    Point previous = low;
    double longestSquared = 0;
    double sumSquared = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Point p = points[i];
        const double dx = p.x - previous.x;
        const double dy = p.y - previous.y;
        const double squared = dx * dx + dy * dy;
        longestSquared = std::max(longestSquared, squared);
        sumSquared += squared;
        low = {std::min(low.x, p.x), std::min(low.y, p.y)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        previous = p;
    }
    if (!std::isfinite(sumSquared)) return Box::everywhere();
    Box box = Box::around(low);
    box.add(high);
    return box.grown(gapReach(longestSquared));
}

// The box a stroke's spine stays in: a straight or singly bent segment lies within the box of its
// ends and its control point (a quadratic curve stays inside the triangle of the three), a spline
// through mid points within its gaps' hulls.
bool spineMayReach(const Geometry::Segment& segment, const AnnotationStyle& style, Point q, double reach)
{
    if (style.midPoints && !style.midPoints->empty()) {
        const SegmentCurve::MidPointPath through(segment.from, *style.midPoints, segment.to);
        return quickSplineBox(through.size(), [&](std::size_t i) { return Box::around(through(i)); })
                   .mayReach(q, reach) &&
               splineHull(through.size(), through).mayReach(q, reach);
    }
    Box box = Box::around(segment.from);
    box.add(segment.to);
    // The control point lies 2 |curvature| from the chord's middle, along the chord's unit normal.
    if (style.curvature != 0)
        box.add(Box::around((segment.from + segment.to) * 0.5).grown(2 * std::abs(style.curvature)));
    return box.mayReach(q, reach);
}

// A box holding a callout's leader, from wherever it leaves the body to the tip, found without
// walking the leader. It leaves from a point of the curve from the body centre c to the tip (or from
// c itself). Without mid points that curve lies in the triangle of c, its control point and the tip;
// the leader drawn from the start point is bent by the same curvature, so its control point lies
// 2 |curvature| from the middle of start and tip, which is in the triangle too. With mid points the
// start lies in the bound of the spline from c, and the leader is a spline from somewhere in there.
Box leaderBox(const AnnotationStyle& style, Point c, Point tip)
{
    if (style.midPoints && !style.midPoints->empty()) {
        const SegmentCurve::MidPointPath fromCentre(c, *style.midPoints, tip);
        const auto point = [&](std::size_t i) { return Box::around(fromCentre(i)); };
        const Box start = quickSplineBox(fromCentre.size(), point);
        return quickSplineBox(fromCentre.size(), [&](std::size_t i) { return i == 0 ? start : point(i); });
    }
    Box box = Box::around(c);
    box.add(tip);
    if (style.curvature == 0) return box;
    box.add(SegmentCurve::control(c, tip, style.curvature));
    return box.grown(2 * std::abs(style.curvature));
}

// Whether the world point is within `threshold` of the leader (the body is measured already).
bool nearLeader(const AnnotationElement& element, const Rect& body, Point tip, Point world, double threshold)
{
    if (!leaderBox(element.style, body.center(), tip).mayReach(world, threshold)) return false;
    // Near enough to walk: the leader is a stroke from where it leaves the body, bounded as strokes are.
    const Point from = LeaderSupport::leaderStart(element, body).value_or(body.center());
    if (!spineMayReach({from, tip}, element.style, world, threshold)) return false;
    return nearPolyline(world, threshold, [&](auto&& visit) {
        return SegmentCurve::walkSpine(from, tip, element.style, kLeaderSamples, visit);
    });
}

// A box a path's stroke stays in, in the element's own frame: a freehand stroke's smooth curve, or
// the polyline of its points.
Box pathBox(const AnnotationElement& element, const std::vector<Point>& points)
{
    if (kindOf(element).smoothsPath() && points.size() > 2) return onePassSplineBox(points);
    Box box = Box::around(points.front());
    for (const Point p : points)
        box.add(p);
    return box;
}

bool hitsPath(const AnnotationElement& element, const std::vector<Point>& points, Point q, double threshold)
{
    if (points.empty()) return false;
    if (points.size() == 1) return distance(q, points.front()) <= threshold;
    if (kindOf(element).smoothsPath()) {
        // The smooth curve may swing outside its points' box, but not outside its hull; looser
        // boxes that need no sampling turn most points away first.
        const auto at = [&](std::size_t i) { return points[i]; };
        if (points.size() > 2 && !onePassSplineBox(points).mayReach(q, threshold)) return false;
        if (!splineHull(points.size(), at).mayReach(q, threshold)) return false;
        return nearPolyline(q, threshold, [&](auto&& visit) {
            return SegmentCurve::walkSpline(points.size(), at, kFreehandSamples, visit);
        });
    }
    return Box::of(element.geometry.boundingBox()).mayReach(q, threshold) &&
           withinOfPolyline(q, points, threshold);
}

bool hitsPoint(const AnnotationElement& element, Point world, double tolerance)
{
    if (!kindOf(element).supportsLeader())
        return withinGrown(ElementBounds::visualBox(element), tolerance,
                           ElementRotation::toLocal(world, element));
    // The body is measured once: it is both the turn's centre and what is hit.
    const Rect body = LeaderSupport::bodyRect(element);
    const Point q = ElementRotation::rotate(world, body.center(), -ElementRotation::degrees(element));
    if (withinGrown(body, tolerance, q)) return true;
    const std::optional<Point> tip = element.style.leaderTip;
    if (!tip) return false;
    // The leader does not turn with the body: it is tested against the world point.
    const double threshold = std::max(kMinimumLeaderThreshold, tolerance + leaderHalfWidth(element.style));
    return nearLeader(element, body, *tip, world, threshold);
}
bool hitsRect(const AnnotationElement& element, const Rect& stored, Point q, double tolerance)
{
    return kindOf(element).hitsBox(element, stored.standardized(), q, tolerance,
                                   strokeThreshold(element, tolerance));
}

// What a threshold of max(floor, width + tolerance) comes to at tolerance 0: a hit at tolerance t
// lies at most t further out.
double baseThreshold(double floor, double width)
{
    return std::max(floor, width);
}

// The world box holding the element's own box `local` grown by `reach`, turned as the element is.
std::optional<Rect> turnedReach(const AnnotationElement& element, const Box& local, double reach)
{
    const std::optional<Rect> grown = local.reachRect(reach);
    if (!grown) return std::nullopt;
    const Rect world = ElementRotation::worldBounds(*grown, element);
    // The turn's rounding, which the hit test's own turn of the pointer back may meet too.
    return Box::of(world).reachRect(0);
}

std::optional<Rect> pointReach(const AnnotationElement& element)
{
    if (!kindOf(element).supportsLeader())
        return turnedReach(element, Box::of(ElementBounds::visualBox(element)), 0);
    const Rect body = LeaderSupport::bodyRect(element);
    const ElementRotation::Turn turn(body.center(), ElementRotation::degrees(element));
    Box box = Box::around(turn.apply(body.origin));
    box.add(turn.apply({body.maxX(), body.minY()}));
    box.add(turn.apply({body.maxX(), body.maxY()}));
    box.add(turn.apply({body.minX(), body.maxY()}));
    if (const std::optional<Point> tip = element.style.leaderTip) {
        const double threshold = baseThreshold(kMinimumLeaderThreshold, leaderHalfWidth(element.style));
        box.add(leaderBox(element.style, body.center(), *tip).grown(threshold));
    }
    return box.reachRect(0);
}

std::optional<Rect> pathReach(const AnnotationElement& element, const std::vector<Point>& points)
{
    if (points.empty()) return std::nullopt;
    const double threshold = baseThreshold(kMinimumStrokeThreshold, element.style.lineWidth * 0.5);
    if (kindOf(element).smoothsPath() && points.size() <= 2)
        return turnedReach(element, splineHull(points.size(), [&](std::size_t i) { return points[i]; }),
                           threshold);
    return turnedReach(element, pathBox(element, points), threshold);
}

std::optional<Rect> segmentReach(const AnnotationElement& element, const Geometry::Segment& segment)
{
    const AnnotationStyle& style = element.style;
    Box box = Box::around(segment.from);
    if (style.midPoints && !style.midPoints->empty()) {
        const SegmentCurve::MidPointPath through(segment.from, *style.midPoints, segment.to);
        box = splineHull(through.size(), through);
    } else {
        box.add(segment.to);
        if (style.curvature != 0)
            box.add(Box::around((segment.from + segment.to) * 0.5).grown(2 * std::abs(style.curvature)));
    }
    return turnedReach(element, box, baseThreshold(kMinimumStrokeThreshold, style.lineWidth * 0.5));
}

} // namespace

std::optional<Rect> reach(const AnnotationElement& element)
{
    if (const TranslatedBlock* block = element.kind.translatedBlock(); block && block->isHidden)
        return std::nullopt;
    const Geometry& geometry = element.geometry;
    if (geometry.asPoint()) return pointReach(element);
    if (const std::vector<Point>* points = geometry.asPath()) return pathReach(element, *points);
    if (const Geometry::Segment* segment = geometry.asSegment()) return segmentReach(element, *segment);
    const Rect* rect = geometry.asRect();
    // A watermark's centre tile may lie anywhere its offset puts it.
    if (!rect || element.kind.kind() == AnnotationKind::Case::watermark) return std::nullopt;
    const double threshold = baseThreshold(kMinimumStrokeThreshold, element.style.lineWidth * 0.5);
    return turnedReach(element, Box::of(rect->standardized()), threshold);
}

std::optional<QUuid> topmost(const std::vector<AnnotationElement>& elements, Point point, double tolerance)
{
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (hitTest(*it, point, tolerance)) return it->id;
    return std::nullopt;
}

bool hitTest(const AnnotationElement& element, Point point, double tolerance)
{
    if (const TranslatedBlock* block = element.kind.translatedBlock(); block && block->isHidden) return false;
    const Geometry& geometry = element.geometry;
    // A point-anchored element turns about its body, which it measures only once.
    if (geometry.asPoint()) return hitsPoint(element, point, tolerance);
    // A turned stroke's centre is its points' box, united point by point as the geometry does;
    // most strokes are far enough from the pointer, whatever their turn, to go without it.
    if (const std::vector<Point>* points = geometry.asPath();
        points && !points->empty() && ElementRotation::degrees(element) != 0 &&
        !pathBox(element, *points).mayReachTurned(point, strokeThreshold(element, tolerance)))
        return false;
    const Point q = ElementRotation::toLocal(point, element);
    if (const Geometry::Segment* segment = geometry.asSegment()) {
        const double threshold = strokeThreshold(element, tolerance);
        if (!spineMayReach(*segment, element.style, q, threshold)) return false;
        return nearPolyline(q, threshold, [&](auto&& visit) {
            return SegmentCurve::walkSpine(segment->from, segment->to, element.style, kStrokeSamples, visit);
        });
    }
    if (const std::vector<Point>* points = geometry.asPath())
        return hitsPath(element, *points, q, strokeThreshold(element, tolerance));
    if (const Rect* rect = geometry.asRect()) return hitsRect(element, *rect, q, tolerance);
    return false;
}

bool isOverLeader(const AnnotationElement& element, Point point, double tolerance)
{
    const std::optional<Point> tip = element.style.leaderTip;
    if (!kindOf(element).supportsLeader() || !element.geometry.asPoint() || !tip) return false;
    const Rect body = LeaderSupport::bodyRect(element);
    const Point q = ElementRotation::rotate(point, body.center(), -ElementRotation::degrees(element));
    if (withinGrown(body, tolerance, q)) return false;
    const double threshold =
        std::max(kMinimumLeaderOverThreshold, tolerance + leaderHalfWidth(element.style));
    return nearLeader(element, body, *tip, point, threshold);
}

bool withinGrown(const Rect& rect, double tolerance, Point p)
{
    const std::optional<Rect> grown = rect.insetBy(-tolerance, -tolerance);
    return grown && grown->contains(p);
}

double distanceToSegment(Point p, Point a, Point b)
{
    const Point v = b - a;
    const double lengthSquared = v.x * v.x + v.y * v.y;
    if (!(lengthSquared > 0)) return distance(p, a);
    const Point w = p - a;
    const double t = std::clamp((w.x * v.x + w.y * v.y) / lengthSquared, 0.0, 1.0);
    return distance(p, a + v * t);
}

double distanceToRectBorder(Point p, const Rect& rect)
{
    const Rect r = rect.standardized();
    if (r.contains(p)) return std::min({p.x - r.minX(), r.maxX() - p.x, p.y - r.minY(), r.maxY() - p.y});
    const double dx = std::max({r.minX() - p.x, p.x - r.maxX(), 0.0});
    const double dy = std::max({r.minY() - p.y, p.y - r.maxY(), 0.0});
    return std::hypot(dx, dy);
}

double distanceToEllipseBorder(Point p, const Rect& rect)
{
    const Rect r = rect.standardized();
    const double rx = r.width() * 0.5;
    const double ry = r.height() * 0.5;
    if (!(rx > kThinEllipse) || !(ry > kThinEllipse)) return distanceToRectBorder(p, r);
    const Point centre = r.center();
    const double k = std::hypot((p.x - centre.x) / rx, (p.y - centre.y) / ry);
    if (!(k > kCentreRatio)) return std::min(rx, ry);
    return distance(p, centre) * std::abs(1 - 1 / k);
}

} // namespace tulvo::annotation::HitTesting
