#include "annotation/PathSimplify.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace tulvo::annotation::PathSimplify {

namespace {

// Distance from `point` to the segment from `start` to `end` (to `start` when the two coincide).
double distanceToSegment(Point point, Point start, Point end)
{
    const Point direction = end - start;
    const double lengthSquared = direction.x * direction.x + direction.y * direction.y;
    if (lengthSquared == 0) return distance(point, start);
    const Point offset = point - start;
    const double along =
        std::clamp((offset.x * direction.x + offset.y * direction.y) / lengthSquared, 0.0, 1.0);
    return distance(point, start + direction * along);
}

} // namespace

std::vector<Point> simplify(const std::vector<Point>& points, double tolerance)
{
    if (points.size() <= 2 || !(tolerance > 0)) return points;
    std::vector<bool> kept(points.size(), false);
    kept.front() = true;
    kept.back() = true;
    // An explicit stack: a long stroke would otherwise recurse once per kept point.
    std::vector<std::pair<std::size_t, std::size_t>> ranges{{0, points.size() - 1}};
    while (!ranges.empty()) {
        const auto [first, last] = ranges.back();
        ranges.pop_back();
        if (last - first < 2) continue;
        double farthestDistance = -1;
        std::size_t farthest = first;
        for (std::size_t index = first + 1; index < last; ++index) {
            const double offset = distanceToSegment(points[index], points[first], points[last]);
            if (offset > farthestDistance) {
                farthestDistance = offset;
                farthest = index;
            }
        }
        if (farthestDistance > tolerance) {
            kept[farthest] = true;
            ranges.emplace_back(first, farthest);
            ranges.emplace_back(farthest, last);
        }
    }
    std::vector<Point> result;
    for (std::size_t index = 0; index < points.size(); ++index)
        if (kept[index]) result.push_back(points[index]);
    return result;
}

} // namespace tulvo::annotation::PathSimplify
