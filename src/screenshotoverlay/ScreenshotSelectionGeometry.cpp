#include "screenshotoverlay/ScreenshotSelectionGeometry.h"

#include "annotation/AnnotationTool.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace tulvo::ScreenshotSelectionGeometry {

namespace {

// Whether the rectangle holds the point, its right and bottom edges not included.
bool holds(const QRectF& rect, QPointF point)
{
    return rect.left() <= point.x() && point.x() < rect.right() && rect.top() <= point.y() &&
           point.y() < rect.bottom();
}

// The snapped coordinate of one axis: the nearest candidate edge nearer than the snap distance.
template <typename Edges>
double snappedCoordinate(double value, std::span<const QRectF> candidates, Edges edges)
{
    double best = snapDistance;
    double result = value;
    for (const QRectF& candidate : candidates) {
        const auto [lower, upper] = edges(candidate.normalized());
        for (double edge : {lower, upper}) {
            const double distance = std::abs(edge - value);
            if (distance < best) {
                best = distance;
                result = edge;
            }
        }
    }
    return result;
}

bool movesLeftEdge(RectHandle handle)
{
    return handle == RectHandle::topLeft || handle == RectHandle::bottomLeft || handle == RectHandle::left;
}

bool movesTopEdge(RectHandle handle)
{
    return handle == RectHandle::topLeft || handle == RectHandle::top || handle == RectHandle::topRight;
}

bool movesRightEdge(RectHandle handle)
{
    return handle == RectHandle::topRight || handle == RectHandle::right || handle == RectHandle::bottomRight;
}

bool movesBottomEdge(RectHandle handle)
{
    return handle == RectHandle::bottomRight || handle == RectHandle::bottom ||
           handle == RectHandle::bottomLeft;
}

// A number as the stored region writes it: the shorter text when it reads back the same.
QString number(double value)
{
    const QString brief = QString::number(value, 'g', 15);
    return brief.toDouble() == value ? brief : QString::number(value, 'g', 17);
}

} // namespace

std::optional<QRectF> liveSelection(QPointF start, QPointF current, const QRectF& bounds, bool constrained,
                                    bool fromCenter)
{
    const QRectF drag =
        annotation::ToolDraft::dragRect(annotation::Point::fromQt(start), annotation::Point::fromQt(current),
                                        constrained, fromCenter)
            .standardized()
            .toQt();
    const QRectF area = bounds.normalized();
    const double left = std::max(drag.left(), area.left());
    const double right = std::min(drag.right(), area.right());
    const double top = std::max(drag.top(), area.top());
    const double bottom = std::min(drag.bottom(), area.bottom());
    if (!(right - left >= minimumSide) || !(bottom - top >= minimumSide)) return std::nullopt;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRectF snapToPixels(const QRectF& rect, double scale)
{
    if (!(scale > 0)) return rect;
    const QRectF r = rect.normalized();
    const auto snap = [scale](double value) { return std::round(value * scale) / scale; };
    return QRectF(QPointF(snap(r.left()), snap(r.top())), QPointF(snap(r.right()), snap(r.bottom())));
}

QRectF clampToBounds(const QRectF& rect, QSizeF bounds)
{
    const QRectF r = rect.normalized();
    const double x = std::min(std::max(r.x(), 0.0), std::max(bounds.width() - r.width(), 0.0));
    const double y = std::min(std::max(r.y(), 0.0), std::max(bounds.height() - r.height(), 0.0));
    return QRectF(x, y, r.width(), r.height());
}

QPointF clampToBounds(QPointF point, QSizeF bounds)
{
    return QPointF(std::min(std::max(point.x(), 0.0), std::max(bounds.width(), 0.0)),
                   std::min(std::max(point.y(), 0.0), std::max(bounds.height(), 0.0)));
}

bool needsSnapQuery(const std::optional<QPointF>& lastQueryPoint, QPointF point)
{
    if (!lastQueryPoint) return true;
    return !(std::hypot(point.x() - lastQueryPoint->x(), point.y() - lastQueryPoint->y()) <
             snapRequeryDistance);
}

std::vector<QRectF> snapCandidates(std::span<const QRectF> elementFrames, const QRectF& windowRect,
                                   QSizeF bounds)
{
    const QRectF display(QPointF(0, 0), bounds);
    std::vector<QRectF> candidates;
    candidates.reserve(elementFrames.size() + 1);
    for (const QRectF& frame : elementFrames) {
        const QRectF clipped = frame.normalized().intersected(display);
        if (clipped.width() < minimumSnapCandidateSide || clipped.height() < minimumSnapCandidateSide)
            continue;
        candidates.push_back(clipped);
    }
    candidates.push_back(windowRect);
    return candidates;
}

QPointF snappedDragPoint(QPointF point, std::span<const QRectF> candidates)
{
    if (candidates.empty()) return point;
    const double x = snappedCoordinate(point.x(), candidates, [](const QRectF& r) {
        return std::pair{r.left(), r.right()};
    });
    const double y = snappedCoordinate(point.y(), candidates, [](const QRectF& r) {
        return std::pair{r.top(), r.bottom()};
    });
    return QPointF(x, y);
}

double cornerRadius(const QRectF& rect, double radius)
{
    const double half = std::min(std::abs(rect.width()), std::abs(rect.height())) / 2;
    const double limited = std::min(half, radius);
    return limited > 0 ? limited : 0;
}

double distanceToSegment(QPointF point, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double lengthSquared = d.x() * d.x() + d.y() * d.y();
    if (lengthSquared <= 0) return std::hypot(point.x() - a.x(), point.y() - a.y());
    const QPointF fromA = point - a;
    const double t = std::clamp((fromA.x() * d.x() + fromA.y() * d.y()) / lengthSquared, 0.0, 1.0);
    return std::hypot(point.x() - (a.x() + t * d.x()), point.y() - (a.y() + t * d.y()));
}

std::optional<RectHandle> handleHit(const QRectF& rect, QPointF point, double tolerance, double leg,
                                    std::optional<double> innerTolerance)
{
    const QRectF r = rect.normalized();
    const double threshold = holds(r, point) ? innerTolerance.value_or(tolerance) : tolerance;
    const double minX = r.left();
    const double maxX = r.right();
    const double minY = r.top();
    const double maxY = r.bottom();
    struct Segment {
        QPointF a;
        QPointF b;
        RectHandle handle;
    };
    // Corners first, each as its two legs; then the edges between the legs.
    const std::array<Segment, 12> segments{{
        {{minX, minY}, {minX + leg, minY}, RectHandle::topLeft},
        {{minX, minY}, {minX, minY + leg}, RectHandle::topLeft},
        {{maxX, minY}, {maxX - leg, minY}, RectHandle::topRight},
        {{maxX, minY}, {maxX, minY + leg}, RectHandle::topRight},
        {{minX, maxY}, {minX + leg, maxY}, RectHandle::bottomLeft},
        {{minX, maxY}, {minX, maxY - leg}, RectHandle::bottomLeft},
        {{maxX, maxY}, {maxX - leg, maxY}, RectHandle::bottomRight},
        {{maxX, maxY}, {maxX, maxY - leg}, RectHandle::bottomRight},
        {{minX + leg, minY}, {maxX - leg, minY}, RectHandle::top},
        {{minX + leg, maxY}, {maxX - leg, maxY}, RectHandle::bottom},
        {{minX, minY + leg}, {minX, maxY - leg}, RectHandle::left},
        {{maxX, minY + leg}, {maxX, maxY - leg}, RectHandle::right},
    }};
    for (const Segment& segment : segments)
        if (distanceToSegment(point, segment.a, segment.b) <= threshold) return segment.handle;
    return std::nullopt;
}

QRectF resized(const QRectF& rect, RectHandle handle, QPointF point, double minSize, const QRectF& bounds)
{
    const QRectF area = bounds.normalized();
    const double px = std::min(area.right(), std::max(point.x(), area.left()));
    const double py = std::min(area.bottom(), std::max(point.y(), area.top()));
    const QRectF r = rect.normalized();
    double minX = r.left();
    double minY = r.top();
    double maxX = r.right();
    double maxY = r.bottom();
    if (movesLeftEdge(handle)) minX = std::min(maxX - minSize, px);
    if (movesTopEdge(handle)) minY = std::min(maxY - minSize, py);
    if (movesRightEdge(handle)) maxX = std::max(px, minX + minSize);
    if (movesBottomEdge(handle)) maxY = std::max(py, minY + minSize);
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

QString regionText(const QRectF& global)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(number(global.x()), number(global.y()), number(global.width()), number(global.height()));
}

std::optional<QRectF> parseRegionText(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*\{\s*\{\s*(\S+?)\s*,\s*(\S+?)\s*\}\s*,\s*\{\s*(\S+?)\s*,\s*(\S+?)\s*\}\s*\}\s*$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) return std::nullopt;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = match.captured(i + 1).toDouble(&ok);
        if (!ok || !std::isfinite(values[i])) return std::nullopt;
    }
    return QRectF(values[0], values[1], values[2], values[3]);
}

} // namespace tulvo::ScreenshotSelectionGeometry
