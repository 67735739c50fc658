#include "presentation/PresentationLayout.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tulvo::PresentationLayout {

namespace {

double unit(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// The room a bar of `extent` leaves on an axis of `areaExtent` with both margins.
double room(double areaExtent, double extent)
{
    return std::max(0.0, areaExtent - extent - 2 * kToolbarMargin);
}

} // namespace

std::vector<std::uint32_t> displaysToPresent(PresentationScope scope, std::optional<std::uint32_t> pinned,
                                             std::optional<std::uint32_t> pointer,
                                             const std::vector<std::uint32_t>& available)
{
    if (scope == PresentationScope::allScreens) return available;
    const auto present = [&](std::optional<std::uint32_t> id) {
        return id && std::find(available.begin(), available.end(), *id) != available.end();
    };
    if (present(pinned)) return {*pinned};
    if (present(pointer)) return {*pointer};
    if (available.empty()) return {};
    return {available.front()};
}

QPointF defaultToolbarOrigin(QSizeF barSize, const QRectF& area)
{
    return {area.center().x() - barSize.width() * 0.5, area.top() + kToolbarMargin};
}

QPointF toolbarOrigin(QPointF relative, QSizeF barSize, const QRectF& area)
{
    const double roomX = room(area.width(), barSize.width());
    const double roomY = room(area.height(), barSize.height());
    // The y fraction counts from the bottom.
    return {area.left() + kToolbarMargin + unit(relative.x()) * roomX,
            area.top() + kToolbarMargin + (1 - unit(relative.y())) * roomY};
}

QPointF toolbarRelativeOrigin(QPointF origin, QSizeF barSize, const QRectF& area)
{
    const double roomX = room(area.width(), barSize.width());
    const double roomY = room(area.height(), barSize.height());
    const double x = roomX > 0 ? unit((origin.x() - area.left() - kToolbarMargin) / roomX) : 0;
    // The y fraction counts from the bottom.
    const double y = roomY > 0 ? 1 - unit((origin.y() - area.top() - kToolbarMargin) / roomY) : 0;
    return {x, y};
}

QPointF clampedToolbarOrigin(QPointF origin, QSizeF barSize, const QRectF& area)
{
    const auto clampAxis = [](double value, double lo, double hi) {
        return std::min(std::max(lo, hi), std::max(value, lo));
    };
    return {
        clampAxis(origin.x(), area.left() + kToolbarMargin, area.right() - barSize.width() - kToolbarMargin),
        clampAxis(origin.y(), area.top() + kToolbarMargin,
                  area.bottom() - barSize.height() - kToolbarMargin)};
}

double rightThreshold(double base, double horizontalBarWidth, double gripX)
{
    return std::max(base, horizontalBarWidth - gripX - horizontalBarWidth / 3);
}

std::optional<PresentationToolbarDock> dockEdge(QPointF pointer, std::optional<QPointF> from,
                                                const QRectF& area, double threshold,
                                                std::optional<HorizontalBar> horizontalBar)
{
    const auto distances = [&](QPointF p) {
        return std::array<double, 4>{p.y() - area.top(), area.bottom() - p.y(), p.x() - area.left(),
                                     area.right() - p.x()};
    };
    static constexpr std::array<PresentationToolbarDock, 4> edges{
        PresentationToolbarDock::top, PresentationToolbarDock::bottom, PresentationToolbarDock::left,
        PresentationToolbarDock::right};
    const auto now = distances(pointer);
    const auto before = from ? std::optional(distances(*from)) : std::nullopt;
    std::optional<PresentationToolbarDock> best;
    double bestRatio = 0;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const double limit = (edges[i] == PresentationToolbarDock::right && horizontalBar)
                                 ? rightThreshold(threshold, horizontalBar->width, horizontalBar->gripX)
                                 : threshold;
        if (now[i] > limit) continue;
        if (before && !((*before)[i] > now[i])) continue;
        const double ratio = now[i] / limit;
        if (!best || ratio < bestRatio) {
            best = edges[i];
            bestRatio = ratio;
        }
    }
    return best;
}

QRectF dockedFrame(PresentationToolbarDock edge, QSizeF barSize, double along, const QRectF& area)
{
    const QRectF band = area.adjusted(kToolbarMargin, kToolbarMargin, -kToolbarMargin, -kToolbarMargin);
    const double t = unit(along);
    const double w = barSize.width();
    const double h = barSize.height();
    // Along a vertical edge 0 is the bottom end.
    const double alongX = band.left() + t * (band.width() - w);
    const double alongY = band.bottom() - h - t * (band.height() - h);
    switch (edge) {
    case PresentationToolbarDock::top: return {alongX, band.top(), w, h};
    case PresentationToolbarDock::bottom: return {alongX, band.bottom() - h, w, h};
    case PresentationToolbarDock::left: return {band.left(), alongY, w, h};
    case PresentationToolbarDock::right: return {band.right() - w, alongY, w, h};
    }
    return {alongX, band.top(), w, h};
}

double dockAlong(const QRectF& frame, PresentationToolbarDock edge, const QRectF& area)
{
    const QRectF band = area.adjusted(kToolbarMargin, kToolbarMargin, -kToolbarMargin, -kToolbarMargin);
    if (edge == PresentationToolbarDock::left || edge == PresentationToolbarDock::right) {
        const double span = band.height() - frame.height();
        if (span <= 0) return 0;
        return unit((band.bottom() - frame.bottom()) / span);
    }
    const double span = band.width() - frame.width();
    if (span <= 0) return 0;
    return unit((frame.left() - band.left()) / span);
}

double magnifierGap(double sourceSide)
{
    return sourceSide * 0.5 + 12;
}

QPointF magnifierOrigin(QPointF pointer, QSizeF size, double gap, const QRectF& area)
{
    const auto keepInside = [](double candidate, double lo, double hi, double extent) {
        return std::min(std::max(lo, hi - extent), std::max(candidate, lo));
    };
    // Right of the pointer, else left of it.
    double x = pointer.x() + gap;
    if (area.right() < pointer.x() + gap + size.width()) x = pointer.x() - gap - size.width();
    // Above the pointer, else below it.
    double y = pointer.y() - gap - size.height();
    if (y < area.top()) y = pointer.y() + gap;
    return {keepInside(x, area.left(), area.right(), size.width()),
            keepInside(y, area.top(), area.bottom(), size.height())};
}

QRectF displayLocalRect(const QRectF& global, const QRectF& screenFrame)
{
    return global.translated(-screenFrame.topLeft());
}

annotation::Geometry scaled(const annotation::Geometry& geometry, double sx, double sy)
{
    using annotation::Geometry;
    using annotation::Point;
    const auto scale = [&](Point p) { return Point{p.x * sx, p.y * sy}; };
    if (const auto* segment = geometry.asSegment())
        return Geometry::segment(scale(segment->from), scale(segment->to));
    if (const auto* rect = geometry.asRect()) {
        return Geometry::rect(annotation::Rect(rect->origin.x * sx, rect->origin.y * sy,
                                               rect->size.width * sx, rect->size.height * sy));
    }
    if (const auto* path = geometry.asPath()) {
        std::vector<Point> points;
        points.reserve(path->size());
        for (const Point& p : *path)
            points.push_back(scale(p));
        return Geometry::path(std::move(points));
    }
    return Geometry::point(scale(*geometry.asPoint()));
}

annotation::AnnotationElement rescaled(const annotation::AnnotationElement& element, QSizeF from, QSizeF to)
{
    if (!(from.width() > 0) || !(from.height() > 0) || !(to.width() > 0) || !(to.height() > 0) || from == to)
        return element;
    const double sx = to.width() / from.width();
    const double sy = to.height() / from.height();
    const double s = std::min(sx, sy);
    annotation::AnnotationElement result = element;
    result.geometry = scaled(element.geometry, sx, sy);
    result.style.lineWidth *= s;
    result.style.fontSize *= s;
    if (result.style.leaderTip)
        result.style.leaderTip =
            annotation::Point{result.style.leaderTip->x * sx, result.style.leaderTip->y * sy};
    if (result.style.curvature != 0) result.style.curvature *= s;
    return result;
}

} // namespace tulvo::PresentationLayout
