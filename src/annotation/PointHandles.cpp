#include "annotation/PointHandles.h"

#include "annotation/ElementRotation.h"
#include "annotation/HitTesting.h"
#include "annotation/LeaderSupport.h"
#include "annotation/SegmentCurve.h"
#include "annotation/SelectionHandles.h"
#include "annotation/WatermarkLayout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <vector>

namespace tulvo::annotation::HandleLayout {

namespace {

// Spline samples per gap when looking for the gap a new mid point goes into.
constexpr int kMidPointGapSamples = 16;
// The same for the gaps of a path, whose points are denser.
constexpr int kPathGapSamples = 8;
// Within this distance of the anchor the dial keeps its angle: the direction is meaningless there.
constexpr double kDialDeadZone = 1;
// A watermark rectangle's shorter side times this is the distance of one spacing unit on the dial.
constexpr double kDialUnitRatio = 0.12;

// The foot of `point` on the segment from a to b, clamped to the segment; a when a and b coincide.
Point projection(Point point, Point a, Point b)
{
    const Point along = b - a;
    const double lengthSquared = along.x * along.x + along.y * along.y;
    if (!(lengthSquared > 0)) return a;
    const Point offset = point - a;
    const double t = std::clamp((offset.x * along.x + offset.y * along.y) / lengthSquared, 0.0, 1.0);
    return a + along * t;
}

// The index of the sample pair j, j + 1 nearest to `point`, the first on a tie; 0 for fewer than two
// samples.
std::size_t nearestSampleSegment(const std::vector<Point>& samples, Point point)
{
    std::size_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t j = 0; j + 1 < samples.size(); ++j) {
        const double d = HitTesting::distanceToSegment(point, samples[j], samples[j + 1]);
        if (d < bestDistance) {
            bestDistance = d;
            best = j;
        }
    }
    return best;
}

// Where among the mid points a new one at `point` goes: the index of the gap of the line from `start`
// through `mids` to `end` nearest to the point.
std::size_t nearestGap(Point point, Point start, Point end, const std::vector<Point>& mids)
{
    if (mids.empty()) return 0;
    std::vector<Point> through;
    through.reserve(mids.size() + 2);
    through.push_back(start);
    through.insert(through.end(), mids.begin(), mids.end());
    through.push_back(end);
    const std::vector<Point> samples = SegmentCurve::splineSamples(through, kMidPointGapSamples);
    const std::size_t gap = nearestSampleSegment(samples, point) / kMidPointGapSamples;
    return std::min(mids.size(), gap);
}

// The style with a new mid point at `point` on the line from start to end; a single bend first
// becomes a mid point at its apex.
void insertMidPoint(AnnotationStyle& style, Point start, Point end, Point point)
{
    std::vector<Point> mids = style.midPoints.value_or(std::vector<Point>{});
    if (mids.empty() && !(style.curvature == 0)) {
        mids.push_back(SegmentCurve::apex(start, end, style.curvature));
        style.curvature = 0;
    }
    const std::size_t index = nearestGap(point, start, end, mids);
    mids.insert(mids.begin() + static_cast<std::ptrdiff_t>(index), point);
    style.midPoints = std::move(mids);
}

bool isCallout(const AnnotationElement& element)
{
    return LeaderSupport::supportsLeader(element.kind) && element.geometry.asPoint();
}

// Where a leader leaves its body, or the body centre when the leader lies within it.
Point leaderStartOrCenter(const AnnotationElement& element)
{
    return LeaderSupport::leaderStart(element).value_or(LeaderSupport::bodyRect(element).center());
}

bool inRange(int index, std::size_t count)
{
    return index >= 0 && static_cast<std::size_t>(index) < count;
}

} // namespace

Point snappedAngle(Point point, Point anchor)
{
    const Point offset = point - anchor;
    const double length = std::hypot(offset.x, offset.y);
    if (!(length > 0)) return point;
    const double angle = std::atan2(offset.y, offset.x);
    const double snapped = std::round(angle / angleSnapStep) * angleSnapStep;
    if (!(std::abs(angle - snapped) <= angleSnapWindow)) return point;
    return anchor + Point{std::cos(snapped), std::sin(snapped)} * length;
}

AnnotationElement insertingMidPoint(const AnnotationElement& element, Point point)
{
    AnnotationElement result = element;
    if (const Geometry::Segment* segment = element.geometry.asSegment()) {
        insertMidPoint(result.style, segment->from, segment->to, point);
        return result;
    }
    if (element.geometry.asPoint()) {
        if (!isCallout(element) || !element.style.leaderTip) return element;
        insertMidPoint(result.style, leaderStartOrCenter(element), *element.style.leaderTip, point);
        return result;
    }
    if (const std::vector<Point>* path = element.geometry.asPath()) {
        if (path->size() < 2) return element;
        std::size_t pathSegment = 0;
        if (path->size() == 2) {
            pathSegment = 0;
        } else {
            const std::vector<Point> samples = SegmentCurve::splineSamples(*path, kPathGapSamples);
            if (samples.size() > 1) pathSegment = nearestSampleSegment(samples, point) / kPathGapSamples;
        }
        std::vector<Point> points = *path;
        const std::size_t index = std::min(points.size(), pathSegment + 1);
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(index), point);
        result.geometry = Geometry::path(std::move(points));
        return result;
    }
    return element;
}

AnnotationElement removingMidPoint(const AnnotationElement& element, int index)
{
    AnnotationElement result = element;
    if (const std::vector<Point>* path = element.geometry.asPath()) {
        if (path->size() < 3 || !inRange(index, path->size())) return element;
        std::vector<Point> points = *path;
        points.erase(points.begin() + index);
        result.geometry = Geometry::path(std::move(points));
        return result;
    }
    if (!element.style.midPoints || !inRange(index, element.style.midPoints->size())) return element;
    std::vector<Point>& mids = *result.style.midPoints;
    mids.erase(mids.begin() + index);
    if (mids.empty()) result.style.midPoints.reset();
    return result;
}

namespace PointDrag {

AnnotationElement leaderTip(const AnnotationElement& element, Point pointer, bool constrained)
{
    AnnotationElement result = element;
    const Rect body = LeaderSupport::bodyRect(element);
    if (body.contains(ElementRotation::toLocal(pointer, element))) {
        result.style.leaderTip.reset();
        result.style.curvature = 0;
        result.style.leaderWidth.reset();
        return result;
    }
    result.style.leaderTip = constrained ? snappedAngle(pointer, body.center()) : pointer;
    return result;
}

AnnotationElement leaderBend(const AnnotationElement& element, Point pointer)
{
    if (!element.style.leaderTip) return element;
    AnnotationElement result = element;
    result.style.curvature =
        SegmentCurve::curvature(leaderStartOrCenter(element), *element.style.leaderTip, pointer);
    return result;
}

AnnotationElement watermarkDial(const AnnotationElement& element, Point pointer, bool constrained)
{
    const Rect* stored = element.geometry.asRect();
    if (!stored) return element;
    const Rect box = stored->standardized();
    AnnotationElement result = element;
    const Point toPointer = pointer - WatermarkLayout::anchor(box.size, element.style.watermarkOffset);
    const double length = std::hypot(toPointer.x, toPointer.y);
    if (length > kDialDeadZone) {
        // The dial sits below the anchor at angle 0 and turns with the angle.
        double angle = std::atan2(-toPointer.x, toPointer.y) * 180 / std::numbers::pi;
        if (constrained) angle = std::round(angle / watermarkAngleStep) * watermarkAngleStep;
        result.style.watermarkAngle = angle;
    }
    const double unit = kDialUnitRatio * std::min(box.width(), box.height());
    const double spacing = unit >= 1 ? length / unit : length;
    result.style.watermarkSpacing = std::clamp(spacing, minWatermarkSpacing, maxWatermarkSpacing);
    return result;
}

AnnotationElement watermarkSize(const AnnotationElement& element, Point pointer)
{
    const Rect* stored = element.geometry.asRect();
    if (!stored) return element;
    const Rect box = stored->standardized();
    const Point anchor = WatermarkLayout::anchor(box.size, element.style.watermarkOffset);
    const double gripDistance = std::max(1.0, distance(watermarkSizeGrip(element, box), anchor));
    AnnotationElement result = element;
    result.style.fontSize =
        std::max(minDraggedFontSize, distance(pointer, anchor) * element.style.fontSize / gripDistance);
    return result;
}

AnnotationElement cornerRadius(const AnnotationElement& element, Point pointer)
{
    const Rect* stored = element.geometry.asRect();
    if (!stored) return element;
    const Rect box = stored->standardized();
    const double half = 0.5 * std::min(box.width(), box.height());
    const double radius = element.style.cornerRadius;
    const double inset = std::min(half, std::max(cornerRadiusHandleMinInset, radius));
    const double dx = pointer.x - (box.minX() + inset);
    const double dy = pointer.y - (box.minY() + inset);
    const double dragged = std::min(half, radius) + std::min(dx, dy);
    AnnotationElement result = element;
    result.style.cornerRadius = std::isnan(dragged) ? 0 : std::clamp(dragged, 0.0, half);
    return result;
}

AnnotationElement segmentBend(const AnnotationElement& element, Point pointer)
{
    const Geometry::Segment* segment = element.geometry.asSegment();
    if (!segment) return element;
    AnnotationElement result = element;
    result.style.curvature = SegmentCurve::curvature(segment->from, segment->to, pointer);
    return result;
}

std::optional<AnnotationElement> midPoint(const AnnotationElement& element, int index, Point pointer)
{
    AnnotationElement result = element;
    if (const std::vector<Point>* path = element.geometry.asPath()) {
        if (!inRange(index, path->size())) return std::nullopt;
        std::vector<Point> points = *path;
        points[static_cast<std::size_t>(index)] = pointer;
        result.geometry = Geometry::path(std::move(points));
        return result;
    }
    const std::optional<std::vector<Point>>& stored = element.style.midPoints;
    if (!stored || !inRange(index, stored->size())) return std::nullopt;
    const auto at = static_cast<std::size_t>(index);
    std::vector<Point>& mids = *result.style.midPoints;
    if (element.geometry.asPoint()) {
        mids[at] = pointer;
        return result;
    }
    const Geometry::Segment* segment = element.geometry.asSegment();
    if (!segment) return std::nullopt;
    const Point previous = at == 0 ? segment->from : mids[at - 1];
    const Point next = at + 1 == mids.size() ? segment->to : mids[at + 1];
    Point placed = pointer;
    if (HitTesting::distanceToSegment(pointer, previous, next) < midPointSnapDistance)
        placed = projection(pointer, previous, next);
    mids[at] = placed;
    return result;
}

} // namespace PointDrag

} // namespace tulvo::annotation::HandleLayout
