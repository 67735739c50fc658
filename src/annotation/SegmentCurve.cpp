#include "annotation/SegmentCurve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tulvo::annotation {

namespace {

// Floor of the spline's knot gaps and denominators, so repeated points never divide by zero.
constexpr double kSplineEpsilon = 0.0001;

Point midpoint(Point from, Point to)
{
    return {(from.x + to.x) / 2, (from.y + to.y) / 2};
}

// The unit normal of the chord, or nothing for a zero-length chord.
std::optional<Point> unitNormal(Point from, Point to)
{
    const double length = distance(from, to);
    if (!(length > 0)) return std::nullopt;
    return Point{-(to.y - from.y) / length, (to.x - from.x) / length};
}

} // namespace

namespace SegmentCurve {

Point control(Point from, Point to, double curvature)
{
    return apex(from, to, 2 * curvature);
}

Point apex(Point from, Point to, double curvature)
{
    const Point middle = midpoint(from, to);
    const std::optional<Point> normal = unitNormal(from, to);
    if (curvature == 0 || !normal) return middle;
    return middle + *normal * curvature;
}

double curvature(Point from, Point to, Point apex)
{
    const std::optional<Point> normal = unitNormal(from, to);
    if (!normal) return 0;
    const Point offset = apex - midpoint(from, to);
    return offset.x * normal->x + offset.y * normal->y;
}

std::vector<Point> samples(Point from, Point control, Point to, int count)
{
    const int intervals = bezierIntervals(count);
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(intervals) + 1);
    for (int j = 0; j <= intervals; ++j)
        points.push_back(bezierPoint(from, control, to, j, intervals));
    return points;
}

SplineGap::SplineGap(Point p0, Point p1, Point p2, Point p3) : m_p0(p0), m_p1(p1), m_p2(p2), m_p3(p3)
{
    const auto knotGap = [](Point a, Point b) { return std::sqrt(std::max(distance(a, b), kSplineEpsilon)); };
    m_t1 = knotGap(p0, p1);
    m_t2 = m_t1 + knotGap(p1, p2);
    m_t3 = m_t2 + knotGap(p2, p3);
}

Point SplineGap::at(int k, int steps) const
{
    const auto lerp = [](Point a, Point b, double numerator, double denominator) {
        return a + (b - a) * (numerator / std::max(denominator, kSplineEpsilon));
    };
    const double t0 = 0;
    const double t = m_t1 + k * (m_t2 - m_t1) / steps;
    const Point a1 = lerp(m_p0, m_p1, t - t0, m_t1 - t0);
    const Point a2 = lerp(m_p1, m_p2, t - m_t1, m_t2 - m_t1);
    const Point a3 = lerp(m_p2, m_p3, t - m_t2, m_t3 - m_t2);
    const Point b1 = lerp(a1, a2, t - t0, m_t2 - t0);
    const Point b2 = lerp(a2, a3, t - m_t1, m_t3 - m_t1);
    return lerp(b1, b2, t - m_t1, m_t2 - m_t1);
}

std::vector<Point> splineSamples(const std::vector<Point>& points, int perSegment)
{
    if (points.size() < 3) return points;
    std::vector<Point> result;
    result.reserve(1 + (points.size() - 1) * static_cast<std::size_t>(splineSteps(perSegment)));
    walkSpline(
        points.size(), [&](std::size_t i) { return points[i]; }, perSegment,
        [&](Point p) {
            result.push_back(p);
            return false;
        });
    return result;
}

std::vector<Point> throughMidPoints(Point from, const std::vector<Point>& midPoints, Point to)
{
    std::vector<Point> through;
    through.reserve(midPoints.size() + 2);
    through.push_back(from);
    through.insert(through.end(), midPoints.begin(), midPoints.end());
    through.push_back(to);
    return through;
}

std::vector<Point> spine(Point from, Point to, const AnnotationStyle& style, int perSegment)
{
    std::vector<Point> points;
    walkSpine(from, to, style, perSegment, [&](Point p) {
        points.push_back(p);
        return false;
    });
    return points;
}

std::optional<double> pathBendOffset(Point start, Point end, const std::vector<Point>& path,
                                     double minDeviation)
{
    const double length = distance(start, end);
    if (!(length > 0)) return std::nullopt;
    if (path.empty()) {
        if (minDeviation <= 0) return 0.0;
        return std::nullopt;
    }
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    double farthest = 0;
    bool first = true;
    for (const Point p : path) {
        const double d = (dx * (p.y - start.y) - dy * (p.x - start.x)) / length;
        if (first || std::abs(d) > std::abs(farthest)) farthest = d;
        first = false;
    }
    if (std::abs(farthest) >= minDeviation) return farthest;
    return std::nullopt;
}

} // namespace SegmentCurve

namespace DraftBend {

Decision decide(std::optional<double> offset, std::optional<double> committedSide)
{
    if (!offset) return {};
    const double side = *offset < 0 ? -1.0 : 1.0;
    if (!committedSide || *committedSide == side) return {side, offset};
    return {};
}

} // namespace DraftBend

void DraftBendGesture::reset(Point point)
{
    m_path = {point};
    m_side.reset();
    m_ratio.reset();
    m_locked = false;
    m_released = false;
    m_maxLength = 0;
}

void DraftBendGesture::pinStraight(Point point)
{
    reset(point);
}

double DraftBendGesture::update(Point chordFrom, Point chordTo, Point current)
{
    m_path.push_back(current);
    const double length = distance(chordFrom, chordTo);

    // Pulling the end well back is taken as starting the stroke over.
    if (length < m_maxLength / 2 && m_maxLength - length > kRetractionSlack) {
        m_path = {current};
        m_side.reset();
        m_ratio.reset();
        m_locked = false;
        m_released = false;
        m_maxLength = length;
        return 0;
    }

    if (m_released && !m_side) {
        m_path = {current};
        m_ratio.reset();
        m_maxLength = std::max(m_maxLength, length);
        return 0;
    }

    double threshold = SegmentCurve::kBendMinDeviation;
    if (length >= SegmentCurve::kBendDirectionThreshold) {
        m_locked = true;
        threshold = SegmentCurve::kBendReEngageDeviation;
    } else {
        if (m_locked) {
            // Back under the threshold: the path so far belonged to the long chord.
            m_path = {current};
            m_side.reset();
            m_maxLength = length;
        }
        m_locked = false;
    }

    const DraftBend::Decision decision =
        DraftBend::decide(SegmentCurve::pathBendOffset(chordFrom, chordTo, m_path, threshold), m_side);
    if (decision.side) {
        double result = 0;
        if (!m_side || length < SegmentCurve::kBendDirectionThreshold) {
            const double cap = SegmentCurve::kMaxBendRatio * length;
            m_ratio = std::clamp(*decision.offset, -cap, cap) / length;
            m_side = decision.side;
            result = *m_ratio * length;
        } else if (m_ratio) {
            result = *m_ratio * length;
        }
        m_maxLength = std::max(m_maxLength, length);
        return result;
    }

    if (m_side) {
        m_path = {current};
        m_released = true;
    }
    m_side.reset();
    m_ratio.reset();
    m_maxLength = std::max(m_maxLength, length);
    return 0;
}

bool DraftBendEasing::step()
{
    const double gap = target - displayed;
    if (std::abs(gap) < kSnap) {
        displayed = target;
        return false;
    }
    displayed += gap * kFraction;
    return true;
}

bool DraftBendEasing::finish()
{
    if (settled()) return false;
    displayed = target;
    return true;
}

} // namespace tulvo::annotation
