#include "annotation/ArrowDrawing.h"

#include "annotation/AnnotationElement.h"
#include "annotation/ElementDrawing.h"
#include "annotation/LeaderSupport.h"
#include "annotation/SegmentCurve.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tulvo::annotation::ElementDrawing {

namespace arrow_drawing_detail {

// Arrows.
constexpr int kArrowCurveIntervals = 64;
constexpr int kArrowSplinePerSegment = 24;
constexpr double kShortestArrow = 3;
constexpr double kArrowNormalEpsilon = 0.001;
constexpr double kArrowHeadCapPerWidth = 4.2;
constexpr double kArrowHeadCapMinimum = 12;
constexpr double kArrowHeadShareOfLength = 0.45;
constexpr double kTailHalfPerShaft = 0.3;
constexpr double kTailHalfMinimum = 0.75;
constexpr double kBaseHalfPerShaft = 0.75;
constexpr double kBaseHalfMinimum = 1.5;

// Leaders.
constexpr int kLeaderCurveIntervals = 48;
constexpr int kLeaderSplinePerSegment = 12;
constexpr double kShortestLeader = 1;
constexpr double kLeaderNormalEpsilon = 0.0001;
constexpr double kLeaderShaftHalfMinimum = 1.5;
constexpr double kLeaderHeadPerWidth = 2.4;
constexpr double kLeaderHeadMinimum = 9;
constexpr double kLeaderHeadShareOfLength = 0.6;
constexpr double kLeaderHeadHalfPerLength = 0.62;
constexpr double kLeaderHeadHalfOverShaft = 2;
constexpr double kLeaderDashLength = 36;
constexpr double kLeaderMinimumDash = 4;
constexpr double kLeaderGapPerDash = 0.9;
constexpr double kDashedLeaderHaloPerWidth = 0.25;
constexpr double kDashedLeaderMinimumHalo = 2;
constexpr double kSolidLeaderHaloPerWidth = 0.3;
constexpr double kSolidLeaderMinimumHalo = 2;

// Arrow halos.
constexpr double kArrowMinimumHalo = 0.5;
constexpr double kArrowHaloPerWidth = 0.25;
constexpr double kArrowDefaultMinimumHalo = 2;

std::vector<double> cumulativeLengths(const std::vector<Point>& points)
{
    std::vector<double> lengths;
    lengths.reserve(points.size());
    double total = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (k > 0) total += distance(points[k], points[k - 1]);
        lengths.push_back(total);
    }
    return lengths;
}

Point unitNormal(Point direction, double epsilon)
{
    const double length = std::max(std::hypot(direction.x, direction.y), epsilon);
    return {-direction.y / length, direction.x / length};
}

// The normal at point k of a polyline: from a central difference, one-sided at the ends.
Point normalAt(const std::vector<Point>& points, std::size_t k, double epsilon)
{
    const std::size_t last = points.size() - 1;
    return unitNormal(points[std::min(k + 1, last)] - points[k == 0 ? 0 : k - 1], epsilon);
}

struct BaseOnLine {
    std::size_t index = 0;
    Point point;
};

// Where the length `along` falls on the polyline: the first segment from `firstIndex` on that reaches
// it (`inclusive`: also one that ends exactly there), and the point there.
BaseOnLine pointAlong(const std::vector<Point>& points, const std::vector<double>& lengths, double along,
                      std::size_t firstIndex, bool inclusive, double epsilon)
{
    const std::size_t lastSegment = points.size() - 2;
    std::size_t j = std::min(firstIndex, lastSegment);
    while (j < lastSegment && !(inclusive ? lengths[j + 1] >= along : lengths[j + 1] > along))
        ++j;
    const double u =
        std::clamp((along - lengths[j]) / std::max(lengths[j + 1] - lengths[j], epsilon), 0.0, 1.0);
    return {j, points[j] + (points[j + 1] - points[j]) * u};
}

QPointF qt(Point p)
{
    return {p.x, p.y};
}

QPen roundPen(const QColor& color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The closed triangle of a head.
QPainterPath headPath(Point base, Point normal, double half, Point tip)
{
    QPainterPath path;
    path.moveTo(qt(base + normal * half));
    path.lineTo(qt(tip));
    path.lineTo(qt(base - normal * half));
    path.closeSubpath();
    return path;
}

// Strokes with a dash of absolute lengths (Qt counts dashes in pen widths). A stroke without width
// draws nothing: Qt would take it for a one-pixel hairline.
void strokeDashed(QPainter& painter, const QPainterPath& path, QPen pen, double dash, double gap)
{
    const double width = pen.widthF();
    if (!(width > 0)) return;
    pen.setDashPattern({dash / width, gap / width});
    painter.strokePath(path, pen);
}

} // namespace arrow_drawing_detail

namespace detail = arrow_drawing_detail;

std::optional<LeaderShape> leaderShape(Point from, Point to, std::optional<Point> control,
                                       const std::optional<std::vector<Point>>& spineOverride,
                                       double lineWidth)
{
    std::vector<Point> spine;
    if (spineOverride) {
        if (spineOverride->size() < 2) return std::nullopt;
        spine = *spineOverride;
    } else if (control) {
        spine = SegmentCurve::samples(from, *control, to, detail::kLeaderCurveIntervals);
    } else {
        spine = {from, to};
    }
    const double shaftHalf = std::max(0.5 * lineWidth, detail::kLeaderShaftHalfMinimum);
    const std::vector<double> lengths = detail::cumulativeLengths(spine);
    const double total = lengths.back();
    if (!(total > detail::kShortestLeader)) return std::nullopt;

    const double headLength =
        std::min(detail::kLeaderHeadShareOfLength * total,
                 std::max(detail::kLeaderHeadPerWidth * lineWidth, detail::kLeaderHeadMinimum));
    const double headHalf =
        std::max(detail::kLeaderHeadHalfPerLength * headLength, shaftHalf + detail::kLeaderHeadHalfOverShaft);
    const detail::BaseOnLine base =
        detail::pointAlong(spine, lengths, total - headLength, 0, true, detail::kLeaderNormalEpsilon);
    const Point normal = detail::unitNormal(to - base.point, detail::kLeaderNormalEpsilon);
    return LeaderShape{std::move(spine), base.index, base.point, normal, to, shaftHalf, headHalf};
}

std::optional<QPainterPath> leaderArrowPath(Point from, Point to, std::optional<Point> control,
                                            const std::optional<std::vector<Point>>& spineOverride,
                                            double lineWidth)
{
    const std::optional<LeaderShape> shape = leaderShape(from, to, control, spineOverride, lineWidth);
    if (!shape) return std::nullopt;
    const std::vector<Point>& spine = shape->spine;

    std::vector<Point> left;
    std::vector<Point> right;
    left.reserve(shape->baseIndex + 2);
    right.reserve(shape->baseIndex + 2);
    for (std::size_t k = 0; k <= shape->baseIndex; ++k) {
        const Point normal = detail::normalAt(spine, k, detail::kLeaderNormalEpsilon);
        left.push_back(spine[k] + normal * shape->shaftHalf);
        right.push_back(spine[k] - normal * shape->shaftHalf);
    }
    left.push_back(shape->base + shape->headNormal * shape->shaftHalf);
    right.push_back(shape->base - shape->headNormal * shape->shaftHalf);

    QPainterPath path;
    path.moveTo(detail::qt(left.front()));
    for (std::size_t k = 1; k < left.size(); ++k)
        path.lineTo(detail::qt(left[k]));
    path.lineTo(detail::qt(shape->base + shape->headNormal * shape->headHalf));
    path.lineTo(detail::qt(shape->tip));
    path.lineTo(detail::qt(shape->base - shape->headNormal * shape->headHalf));
    for (auto point = right.rbegin(); point != right.rend(); ++point)
        path.lineTo(detail::qt(*point));
    path.closeSubpath();
    return path;
}

std::optional<LeaderShape> leaderShape(const LeaderRoute& route)
{
    return leaderShape(route.from, route.to, route.control, route.spine, route.width);
}

std::optional<QPainterPath> leaderArrowPath(const LeaderRoute& route)
{
    return leaderArrowPath(route.from, route.to, route.control, route.spine, route.width);
}

std::optional<LeaderRoute> leaderRoute(const AnnotationElement& element, Point start)
{
    const AnnotationStyle& style = element.style;
    if (!style.leaderTip) return std::nullopt;
    LeaderRoute route{start, *style.leaderTip, std::nullopt, std::nullopt, style.resolvedLeaderWidth()};
    if (style.midPoints && !style.midPoints->empty()) {
        route.spine =
            SegmentCurve::splineSamples(SegmentCurve::throughMidPoints(start, *style.midPoints, route.to),
                                        detail::kLeaderSplinePerSegment);
    } else if (style.curvature != 0) {
        route.control = SegmentCurve::control(start, route.to, style.curvature);
    }
    return route;
}

void drawDashedLeader(QPainter& painter, const AnnotationElement& element, const LeaderRoute& route)
{
    const std::optional<LeaderShape> shape = leaderShape(route);
    if (!shape) return;
    const AnnotationStyle& style = element.style;
    QPainterPath shaft;
    shaft.moveTo(detail::qt(shape->spine.front()));
    for (std::size_t k = 1; k <= shape->baseIndex; ++k)
        shaft.lineTo(detail::qt(shape->spine[k]));
    shaft.lineTo(detail::qt(shape->base));
    const QPainterPath head = detail::headPath(shape->base, shape->headNormal, shape->headHalf, shape->tip);
    // Leaders keep their own dash, whatever the element's kind would dash with.
    const double dash =
        std::max(style.dashLength.value_or(detail::kLeaderDashLength), detail::kLeaderMinimumDash);
    const double gap = detail::kLeaderGapPerDash * dash;
    const double width = route.width;

    if (style.textOutline) {
        const QColor halo = outlineColor(style.strokeColor);
        const double haloWidth =
            std::max(detail::kDashedLeaderHaloPerWidth * width, detail::kDashedLeaderMinimumHalo);
        detail::strokeDashed(painter, shaft, detail::roundPen(halo, width + 2 * haloWidth), dash, gap);
        painter.strokePath(head, detail::roundPen(halo, 2 * haloWidth));
    }
    QPen body(style.strokeColor.qColor(), width);
    body.setCapStyle(Qt::RoundCap);
    body.setJoinStyle(Qt::MiterJoin);
    detail::strokeDashed(painter, shaft, body, dash, gap);
    painter.fillPath(head, style.strokeColor.qColor());
}

void drawTextLeader(QPainter& painter, const AnnotationElement& element, OutlinePasses* passes)
{
    if (element.kind.kind() != AnnotationKind::Case::text) return;
    const std::optional<Point> start = LeaderSupport::leaderStart(element);
    if (!start) return;
    const std::optional<LeaderRoute> route = leaderRoute(element, *start);
    if (!route) return;
    const AnnotationStyle& style = element.style;
    if (style.dashed) {
        if (passes) passes->paintDirectly();
        drawDashedLeader(painter, element, *route);
        return;
    }
    const std::optional<QPainterPath> path = leaderArrowPath(*route);
    if (!path) return;
    constexpr auto asPainted = OutlinePasses::Laying::asPainted;
    if (style.textOutline) {
        const double haloWidth = style.outlineWidth.value_or(
            std::max(detail::kSolidLeaderHaloPerWidth * route->width, detail::kSolidLeaderMinimumHalo));
        const QPen halo = detail::roundPen(outlineColor(style.strokeColor), 2 * haloWidth);
        if (passes)
            passes->stroke(*path, halo, asPainted);
        else
            painter.strokePath(*path, halo);
    }
    if (passes)
        passes->fill(*path, style.strokeColor.qColor(), asPainted);
    else
        painter.fillPath(*path, style.strokeColor.qColor());
}

std::optional<ArrowShape> arrowShape(const AnnotationElement& element)
{
    const Geometry::Segment* segment = element.geometry.asSegment();
    if (!segment) return std::nullopt;
    const AnnotationStyle& style = element.style;

    ArrowShape shape;
    if (style.midPoints && !style.midPoints->empty()) {
        shape.throughMidPoints = true;
        shape.centerLine =
            SegmentCurve::spine(segment->from, segment->to, style, detail::kArrowSplinePerSegment);
    } else {
        shape.control = style.curvature != 0
                            ? SegmentCurve::control(segment->from, segment->to, style.curvature)
                            : (segment->from + segment->to) * 0.5;
        shape.centerLine =
            SegmentCurve::samples(segment->from, shape.control, segment->to, detail::kArrowCurveIntervals);
    }
    if (shape.centerLine.size() < 2) return std::nullopt;
    shape.lengths = detail::cumulativeLengths(shape.centerLine);
    const double total = shape.totalLength();
    if (!(total > detail::kShortestArrow)) return std::nullopt;

    const double width = std::max(style.lineWidth, 1.0);
    const double headCap = std::max(detail::kArrowHeadCapPerWidth * width, detail::kArrowHeadCapMinimum);
    shape.headLength = std::min(detail::kArrowHeadShareOfLength * total, headCap);
    shape.shaftWidth = width * shape.headLength / headCap;
    shape.tailHalf = std::max(detail::kTailHalfMinimum, detail::kTailHalfPerShaft * shape.shaftWidth);
    shape.baseHalf = std::max(detail::kBaseHalfMinimum, detail::kBaseHalfPerShaft * shape.shaftWidth);
    shape.headHalf = shape.headLength / 2;

    // The base is looked for from the second segment on: the head never reaches back to the tail.
    const detail::BaseOnLine base = detail::pointAlong(
        shape.centerLine, shape.lengths, total - shape.headLength, 1, false, detail::kArrowNormalEpsilon);
    shape.baseIndex = base.index;
    shape.base = base.point;
    shape.tip = shape.centerLine.back();
    shape.headNormal = detail::unitNormal(shape.tip - shape.base, detail::kArrowNormalEpsilon);
    return shape;
}

QPainterPath arrowOutline(const ArrowShape& shape)
{
    const std::vector<Point>& line = shape.centerLine;
    const double baseLength = shape.totalLength() - shape.headLength;

    std::vector<Point> left;
    std::vector<Point> right;
    left.reserve(shape.baseIndex + 2);
    right.reserve(shape.baseIndex + 2);
    for (std::size_t k = 0; k <= shape.baseIndex; ++k) {
        // The shaft widens evenly from the tail to the head's base.
        const double half = shape.tailHalf + (shape.lengths[k] / std::max(baseLength, 1.0)) *
                                                 (shape.baseHalf - shape.tailHalf);
        const Point normal = detail::normalAt(line, k, detail::kArrowNormalEpsilon);
        left.push_back(line[k] + normal * half);
        right.push_back(line[k] - normal * half);
    }
    left.push_back(shape.base + shape.headNormal * shape.baseHalf);
    right.push_back(shape.base - shape.headNormal * shape.baseHalf);

    QPainterPath path;
    path.moveTo(detail::qt(left.front()));
    for (std::size_t k = 1; k < left.size(); ++k)
        path.lineTo(detail::qt(left[k]));
    path.lineTo(detail::qt(shape.base + shape.headNormal * shape.headHalf));
    path.lineTo(detail::qt(shape.tip));
    path.lineTo(detail::qt(shape.base - shape.headNormal * shape.headHalf));
    for (auto point = right.rbegin(); point != right.rend(); ++point)
        path.lineTo(detail::qt(*point));

    // The round tail: half a circle behind the first point, from the right side to the left one.
    // The right side lies at (d.y, -d.x) from the tail for the direction d of the first segment,
    // which is at the angle atan2(d.x, d.y) in Qt's counter-clockwise degrees; the half turn
    // counter-clockwise from there passes behind the tail.
    const Point direction = line[1] - line[0];
    const double startDegrees = std::atan2(direction.x, direction.y) * 180 / std::numbers::pi;
    const QRectF circle(line[0].x - shape.tailHalf, line[0].y - shape.tailHalf, 2 * shape.tailHalf,
                        2 * shape.tailHalf);
    path.arcTo(circle, startDegrees, 180);
    path.closeSubpath();
    return path;
}

} // namespace tulvo::annotation::ElementDrawing

namespace tulvo::annotation::ElementDrawing {

void drawArrow(QPainter& painter, const AnnotationElement& element, ElementLayerCache* kept, Size canvas)
{
    OutlinePasses passes(painter, element, kept, canvas);
    if (passes.done()) return;
    constexpr auto asPainted = OutlinePasses::Laying::asPainted;
    const std::optional<ArrowShape> shape = arrowShape(element);
    if (!shape) return;
    const AnnotationStyle& style = element.style;
    const QColor body = style.strokeColor.qColor();
    const QColor halo = outlineColor(style.strokeColor);
    const double haloWidth = style.outlineWidth ? std::max(*style.outlineWidth, detail::kArrowMinimumHalo)
                                                : std::max(detail::kArrowHaloPerWidth * style.lineWidth,
                                                           detail::kArrowDefaultMinimumHalo);

    if (!style.dashed) {
        const QPainterPath outline = arrowOutline(*shape);
        if (style.outline) {
            QPen pen(halo, 2 * haloWidth);
            pen.setJoinStyle(Qt::RoundJoin);
            passes.stroke(outline, pen, asPainted);
        }
        passes.fill(outline, body, asPainted);
        return;
    }

    // A dashed arrow: the shaft is stroked in dashes up to the head's base, the head filled whole.
    const std::vector<Point>& line = shape->centerLine;
    QPainterPath shaft;
    shaft.moveTo(detail::qt(line.front()));
    if (shape->throughMidPoints) {
        for (std::size_t k = 1; k <= shape->baseIndex; ++k)
            shaft.lineTo(detail::qt(line[k]));
        shaft.lineTo(detail::qt(shape->base));
    } else {
        const double share = (shape->totalLength() - shape->headLength) / shape->totalLength();
        shaft.quadTo(detail::qt(line.front() + (shape->control - line.front()) * share),
                     detail::qt(shape->base));
    }
    const QPainterPath head = detail::headPath(shape->base, shape->headNormal, shape->headHalf, shape->tip);

    if (style.outline) {
        QPen shaftHalo = detail::roundPen(halo, shape->shaftWidth + 2 * haloWidth);
        applyLineDash(shaftHalo, element);
        passes.stroke(shaft, shaftHalo, asPainted);
        passes.stroke(head, detail::roundPen(halo, 2 * haloWidth), asPainted);
    }
    QPen shaftPen(body, shape->shaftWidth);
    shaftPen.setCapStyle(Qt::RoundCap);
    shaftPen.setJoinStyle(Qt::MiterJoin);
    applyLineDash(shaftPen, element);
    passes.stroke(shaft, shaftPen, asPainted);
    passes.fill(head, body, asPainted);
}

} // namespace tulvo::annotation::ElementDrawing
