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

bool isCallout(const AnnotationElement& element)
{
    const AnnotationKind::Case kind = element.kind.kind();
    return kind == AnnotationKind::Case::text || kind == AnnotationKind::Case::stepBadge;
}

// The leader from where it leaves the body (the body centre when it never does) to the tip.
std::vector<Point> leaderSpine(const AnnotationElement& element, Point tip)
{
    const Point start =
        LeaderSupport::leaderStart(element).value_or(LeaderSupport::bodyRect(element).center());
    return SegmentCurve::spine(start, tip, element.style, kLeaderSamples);
}

bool hitsPath(const AnnotationElement& element, const std::vector<Point>& points, Point q, double threshold)
{
    if (points.empty()) return false;
    if (points.size() == 1) return distance(q, points.front()) <= threshold;
    if (element.kind.kind() == AnnotationKind::Case::freehand)
        return withinOfPolyline(q, SegmentCurve::splineSamples(points, kFreehandSamples), threshold);
    return withinOfPolyline(q, points, threshold);
}

bool hitsPoint(const AnnotationElement& element, Point world, Point q, double tolerance)
{
    if (!isCallout(element)) return grownContains(ElementBounds::visualBox(element), tolerance, q);
    if (grownContains(LeaderSupport::bodyRect(element), tolerance, q)) return true;
    const std::optional<Point> tip = element.style.leaderTip;
    if (!tip) return false;
    // The leader does not turn with the body: it is tested against the world point.
    const double threshold = std::max(kMinimumLeaderThreshold, tolerance + leaderHalfWidth(element.style));
    return withinOfPolyline(world, leaderSpine(element, *tip), threshold);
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
        return withinOfPolyline(
            q, SegmentCurve::spine(segment->from, segment->to, element.style, kStrokeSamples),
            strokeThreshold(element, tolerance));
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
    if (!isCallout(element) || !element.geometry.asPoint() || !tip) return false;
    if (grownContains(LeaderSupport::bodyRect(element), tolerance, ElementRotation::toLocal(point, element)))
        return false;
    const std::vector<Point> spine = leaderSpine(element, *tip);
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
