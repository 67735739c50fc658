#include "annotation/LeaderSupport.h"

#include "annotation/ElementKind.h"
#include "annotation/ElementRotation.h"
#include "annotation/SegmentCurve.h"

#include <algorithm>
#include <optional>

namespace tulvo::annotation::LeaderSupport {

namespace {

// How finely the leader is walked when looking for the point where it leaves the body.
constexpr int kSplineSamplesPerSegment = 12;
constexpr int kCurveIntervals = 48;

// Hands the leader from the body centre to the tip to `visit`, point by point, until it returns
// true: a spline through the mid points when there are any, else the quadratic curve of the bend (a
// straight leader is sampled all the same). Most leaders leave the body within a few points, so the
// walk stops there rather than sampling the whole leader.
template <typename Visit> bool walkLeader(Point from, Point to, const AnnotationStyle& style, Visit&& visit)
{
    if (style.midPoints && !style.midPoints->empty()) {
        const SegmentCurve::MidPointPath through(from, *style.midPoints, to);
        return SegmentCurve::walkSpline(through.size(), through, kSplineSamplesPerSegment, visit);
    }
    const Point control =
        style.curvature != 0 ? SegmentCurve::control(from, to, style.curvature) : (from + to) * 0.5;
    const int intervals = SegmentCurve::bezierIntervals(kCurveIntervals);
    for (int j = 0; j <= intervals; ++j)
        if (visit(SegmentCurve::bezierPoint(from, control, to, j, intervals))) return true;
    return false;
}

// The first point of the leader for which `outside` holds.
template <typename Outside>
std::optional<Point> firstOutside(Point from, Point to, const AnnotationStyle& style, Outside&& outside)
{
    std::optional<Point> found;
    walkLeader(from, to, style, [&](Point sample) {
        if (!outside(sample)) return false;
        found = sample;
        return true;
    });
    return found;
}

} // namespace

double badgeRadius(const AnnotationStyle& style)
{
    // A badge is never smaller than this, however small its font.
    constexpr double kMinimumBadgeRadius = 12;
    return std::max(style.fontSize, kMinimumBadgeRadius);
}

bool supportsLeader(const AnnotationKind& kind)
{
    return kindOf(kind).supportsLeader();
}

std::optional<Point> tip(const AnnotationElement& element)
{
    return element.style.leaderTip;
}

Rect bodyRect(const AnnotationElement& element)
{
    return kindOf(element).bodyRect(element);
}

Point center(const AnnotationElement& element)
{
    return bodyRect(element).center();
}

std::optional<Point> leaderStart(const AnnotationElement& element)
{
    if (!element.style.leaderTip) return std::nullopt;
    return leaderStart(element, bodyRect(element));
}

std::optional<Point> leaderStart(const AnnotationElement& element, const Rect& body)
{
    if (!element.style.leaderTip) return std::nullopt;
    return kindOf(element).leaderStart(element, body);
}

std::optional<Point> leaderExitFromCircle(const AnnotationElement& element, Point centre, double radius)
{
    const std::optional<Point> leaderTip = element.style.leaderTip;
    if (!leaderTip) return std::nullopt;
    return firstOutside(centre, *leaderTip, element.style,
                        [&](Point sample) { return distance(sample, centre) > radius; });
}

std::optional<Point> leaderExitFromBox(const AnnotationElement& element, const Rect& body, double margin)
{
    const std::optional<Point> leaderTip = element.style.leaderTip;
    if (!leaderTip) return std::nullopt;
    const Point c = body.center();
    // A box grown by a negative margin past its own size holds nothing: every sample is out.
    const std::optional<Rect> grown = body.insetBy(-margin, -margin);
    const ElementRotation::Turn toBody(c, -element.style.rotation.value_or(0));
    return firstOutside(c, *leaderTip, element.style,
                        [&](Point sample) { return !grown || !grown->contains(toBody.apply(sample)); });
}

} // namespace tulvo::annotation::LeaderSupport
