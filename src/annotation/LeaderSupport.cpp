#include "annotation/LeaderSupport.h"

#include "annotation/ElementBounds.h"
#include "annotation/ElementRotation.h"
#include "annotation/SegmentCurve.h"

#include <algorithm>
#include <optional>

namespace tulvo::annotation::LeaderSupport {

namespace {

// How finely the leader is walked when looking for the point where it leaves the body.
constexpr int kSplineSamplesPerSegment = 12;
constexpr int kCurveIntervals = 48;
// A text's body is grown by this share of its font size before the leader counts as out of it, so
// the visible leader starts clear of the glyphs.
constexpr double kTextMarginRatio = 0.2;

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
    return kind.kind() == AnnotationKind::Case::text || kind.kind() == AnnotationKind::Case::stepBadge;
}

std::optional<Point> tip(const AnnotationElement& element)
{
    return element.style.leaderTip;
}

Rect bodyRect(const AnnotationElement& element)
{
    if (!supportsLeader(element.kind)) return element.geometry.boundingBox();
    const Point* anchor = element.geometry.asPoint();
    if (!anchor) return {};
    if (element.kind.kind() == AnnotationKind::Case::stepBadge) {
        const double r = badgeRadius(element.style);
        return {anchor->x - r, anchor->y - r, 2 * r, 2 * r};
    }
    const QString* text = element.kind.string();
    return {*anchor, ElementBounds::textSize(text ? *text : QString(), element.style.fontSize)};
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
    const std::optional<Point> leaderTip = element.style.leaderTip;
    if (!leaderTip) return std::nullopt;
    const Point c = body.center();
    switch (element.kind.kind()) {
    case AnnotationKind::Case::stepBadge: {
        const double r = badgeRadius(element.style);
        return firstOutside(c, *leaderTip, element.style,
                            [&](Point sample) { return distance(sample, c) > r; });
    }
    case AnnotationKind::Case::text: {
        const double margin = element.style.fontSize * kTextMarginRatio;
        // A box grown by a negative margin past its own size holds nothing: every sample is out.
        const std::optional<Rect> grown = body.insetBy(-margin, -margin);
        const ElementRotation::Turn toBody(c, -element.style.rotation.value_or(0));
        return firstOutside(c, *leaderTip, element.style,
                            [&](Point sample) { return !grown || !grown->contains(toBody.apply(sample)); });
    }
    default: return c;
    }
}

} // namespace tulvo::annotation::LeaderSupport
