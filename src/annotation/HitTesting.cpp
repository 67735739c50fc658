#include "annotation/HitTesting.h"

#include "annotation/ElementBounds.h"
#include "annotation/ElementRotation.h"
#include "annotation/LeaderSupport.h"
#include "annotation/SegmentCurve.h"
#include "annotation/WatermarkLayout.h"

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

bool withinOfPolyline(Point p, const std::vector<Point>& points, double threshold)
{
    for (std::size_t i = 1; i < points.size(); ++i)
        if (distanceToSegment(p, points[i - 1], points[i]) <= threshold) return true;
    return false;
}

// `rect` grown by the tolerance on every side contains `p`. A tolerance that shrinks the rectangle
// past nothing contains no point.
bool grownContains(const Rect& rect, double tolerance, Point p)
{
    const std::optional<Rect> grown = rect.insetBy(-tolerance, -tolerance);
    return grown && grown->contains(p);
}

// Whether `p` may lie within `reach` of a curve inside `box` (edges included). A cheap way out before
// a curve is sampled; the margin takes in the rounding of sampled points.
bool mayReach(const Rect& box, Point p, double reach)
{
    const double margin = reach + kSampleRounding * (1 + std::abs(box.minX()) + std::abs(box.maxX()) +
                                                     std::abs(box.minY()) + std::abs(box.maxY()));
    return p.x >= box.minX() - margin && p.x <= box.maxX() + margin && p.y >= box.minY() - margin &&
           p.y <= box.maxY() + margin;
}

// The box holding the centripetal Catmull-Rom spline through `points` (their polyline when there are
// fewer than three). Each gap of the spline is one cubic, which lies inside the hull of its Bézier
// control points; those follow from the cubic's points at a third and two thirds of the gap.
Rect splineHull(const std::vector<Point>& points)
{
    if (points.empty()) return {};
    Rect box(points.front(), Size{});
    if (points.size() < 3) {
        for (const Point p : points)
            box = box.united(p);
        return box;
    }
    // [p0, a third, two thirds, p1, a third, two thirds, p2, ...]
    const std::vector<Point> thirds = SegmentCurve::splineSamples(points, 3);
    for (std::size_t i = 0; i + 3 < thirds.size(); i += 3) {
        const Point c0 = thirds[i];
        const Point c1 = thirds[i + 1];
        const Point c2 = thirds[i + 2];
        const Point c3 = thirds[i + 3];
        const Point b1 = (c0 * -5 + c1 * 18 + c2 * -9 + c3 * 2) * (1.0 / 6);
        const Point b2 = (c0 * 2 + c1 * -9 + c2 * 18 + c3 * -5) * (1.0 / 6);
        box = box.united(b1).united(b2).united(c3);
    }
    return box;
}

// A box holding the centripetal Catmull-Rom spline through `points` (three or more), looser than
// splineHull but found without sampling. Each gap's cubic lies in the hull of its ends and Bézier
// control points. With the knot gaps g (square roots of the point distances), the tangent at p1 is
// (p1 − p0) / g01 − (p2 − p0) / (g01 + g12) + (p2 − p1) / g12, at most 2 (g01 + g12) long, and its
// control point lies g12 / 3 along it: every gap stays within (2/3) g12 (g12 + max(g01, g23)) of its
// ends' box. The bound only grows with the gaps, so flooring them higher than the spline does keeps
// it sound.
Rect quickSplineBox(const std::vector<Point>& points)
{
    const std::size_t count = points.size();
    // Before the first point and after the last the spline repeats the end point: a gap of no length.
    const auto gap = [&](std::size_t from) {
        const double length = from + 1 < count ? distance(points[from], points[from + 1]) : 0.0;
        return std::sqrt(std::max(length, kSplineGapFloor));
    };
    double minX = points.front().x;
    double maxX = minX;
    double minY = points.front().y;
    double maxY = minY;
    double before = std::sqrt(kSplineGapFloor);
    double current = gap(0);
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const double after = gap(i + 1);
        const double reach = 2.0 / 3 * current * (current + std::max(before, after));
        for (const Point p : {points[i], points[i + 1]}) {
            minX = std::min(minX, p.x - reach);
            maxX = std::max(maxX, p.x + reach);
            minY = std::min(minY, p.y - reach);
            maxY = std::max(maxY, p.y + reach);
        }
        before = current;
        current = after;
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// The box a stroke's spine stays in: a straight or singly bent segment lies within the box of its
// ends and its control point (a quadratic curve stays inside the triangle of the three), a spline
// through mid points within its gaps' hulls.
Rect segmentHull(const Geometry::Segment& segment, const AnnotationStyle& style)
{
    if (style.midPoints && !style.midPoints->empty())
        return splineHull(SegmentCurve::throughMidPoints(segment.from, *style.midPoints, segment.to));
    const Rect chord = Rect::spanning(segment.from, segment.to);
    if (style.curvature == 0) return chord;
    return chord.united(SegmentCurve::control(segment.from, segment.to, style.curvature));
}

// The leader from where it leaves the body (the body centre when it never does) to the tip.
std::vector<Point> leaderSpine(const AnnotationElement& element, const Rect& body, Point tip)
{
    const std::optional<Point> start = LeaderSupport::leaderStart(element, body);
    return SegmentCurve::spine(start ? *start : body.center(), tip, element.style, kLeaderSamples);
}

bool hitsPath(const AnnotationElement& element, const std::vector<Point>& points, Point q, double threshold)
{
    if (points.empty()) return false;
    if (points.size() == 1) return distance(q, points.front()) <= threshold;
    if (element.kind.kind() == AnnotationKind::Case::freehand) {
        // The smooth curve may swing outside its points' box, but not outside its hull; a looser
        // box that needs no sampling turns most points away first.
        if (points.size() > 2 && !mayReach(quickSplineBox(points), q, threshold)) return false;
        if (!mayReach(splineHull(points), q, threshold)) return false;
        return withinOfPolyline(q, SegmentCurve::splineSamples(points, kFreehandSamples), threshold);
    }
    return mayReach(element.geometry.boundingBox(), q, threshold) && withinOfPolyline(q, points, threshold);
}

bool hitsPoint(const AnnotationElement& element, Point world, Point q, double tolerance)
{
    if (!LeaderSupport::supportsLeader(element.kind))
        return grownContains(ElementBounds::visualBox(element), tolerance, q);
    const Rect body = LeaderSupport::bodyRect(element);
    if (grownContains(body, tolerance, q)) return true;
    const std::optional<Point> tip = element.style.leaderTip;
    if (!tip) return false;
    // The leader does not turn with the body: it is tested against the world point.
    const double threshold = std::max(kMinimumLeaderThreshold, tolerance + leaderHalfWidth(element.style));
    return withinOfPolyline(world, leaderSpine(element, body, *tip), threshold);
}

bool hitsRect(const AnnotationElement& element, const Rect& stored, Point q, double tolerance)
{
    const Rect r = stored.standardized();
    const double threshold = strokeThreshold(element, tolerance);
    switch (element.kind.kind()) {
    case AnnotationKind::Case::watermark: {
        // Only the centre tile can be grabbed. The rectangle is the canvas the pattern covers; the
        // tile sits at the same anchor drawing and handles use.
        const QString* text = element.kind.string();
        return text && WatermarkLayout::centerTileHitTest(
                           *text, element.style.fontSize, element.style.watermarkAngle,
                           element.style.watermarkOffset, Size{r.width(), r.height()}, q, threshold);
    }
    case AnnotationKind::Case::image:
    case AnnotationKind::Case::translatedText:
    case AnnotationKind::Case::mosaic:
    case AnnotationKind::Case::blur:
    case AnnotationKind::Case::magnifier: return grownContains(r, tolerance, q);
    case AnnotationKind::Case::ellipse: {
        const double rx = r.width() * 0.5;
        const double ry = r.height() * 0.5;
        if (element.style.fillColor && rx > 0 && ry > 0) {
            const double nx = (q.x - r.midX()) / rx;
            const double ny = (q.y - r.midY()) / ry;
            return nx * nx + ny * ny <= 1;
        }
        return distanceToEllipseBorder(q, r) <= threshold;
    }
    // The clear inside of a spotlight is what it shows, so only its border picks it.
    case AnnotationKind::Case::spotlight: return distanceToRectBorder(q, r) <= threshold;
    default:
        if (element.style.fillColor) return r.contains(q);
        return distanceToRectBorder(q, r) <= threshold;
    }
}

} // namespace

std::optional<QUuid> topmost(const std::vector<AnnotationElement>& elements, Point point, double tolerance)
{
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (hitTest(*it, point, tolerance)) return it->id;
    return std::nullopt;
}

bool hitTest(const AnnotationElement& element, Point point, double tolerance)
{
    if (const TranslatedBlock* block = element.kind.translatedBlock(); block && block->isHidden) return false;
    const Point q = ElementRotation::toLocal(point, element);
    const Geometry& geometry = element.geometry;
    if (const Geometry::Segment* segment = geometry.asSegment()) {
        const double threshold = strokeThreshold(element, tolerance);
        if (!mayReach(segmentHull(*segment, element.style), q, threshold)) return false;
        return withinOfPolyline(
            q, SegmentCurve::spine(segment->from, segment->to, element.style, kStrokeSamples), threshold);
    }
    if (const std::vector<Point>* points = geometry.asPath())
        return hitsPath(element, *points, q, strokeThreshold(element, tolerance));
    if (geometry.asPoint()) return hitsPoint(element, point, q, tolerance);
    if (const Rect* rect = geometry.asRect()) return hitsRect(element, *rect, q, tolerance);
    return false;
}

bool isOverLeader(const AnnotationElement& element, Point point, double tolerance)
{
    const std::optional<Point> tip = element.style.leaderTip;
    if (!LeaderSupport::supportsLeader(element.kind) || !element.geometry.asPoint() || !tip) return false;
    const Rect body = LeaderSupport::bodyRect(element);
    if (grownContains(body, tolerance, ElementRotation::toLocal(point, element))) return false;
    const std::vector<Point> spine = leaderSpine(element, body, *tip);
    if (spine.size() < 2) return false;
    const double threshold =
        std::max(kMinimumLeaderOverThreshold, tolerance + leaderHalfWidth(element.style));
    return withinOfPolyline(point, spine, threshold);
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
