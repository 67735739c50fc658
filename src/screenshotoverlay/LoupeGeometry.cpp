#include "screenshotoverlay/LoupeGeometry.h"

#include <algorithm>
#include <cmath>

namespace tulvo::LoupeGeometry {

namespace {

// A display scale that can be divided by; the displays' scales are positive, this only keeps a
// broken one from dividing by zero.
double usableScale(double scale)
{
    return scale > 0 && std::isfinite(scale) ? scale : 1;
}

bool inside(const QRectF& area, const QRectF& square)
{
    return area.left() <= square.left() && square.right() <= area.right() && area.top() <= square.top() &&
           square.bottom() <= area.bottom();
}

} // namespace

double initialZoom(std::optional<double> stored)
{
    if (!stored || !(*stored >= 2)) return defaultZoom;
    const double exponent = std::clamp(std::round(std::log2(*stored)), 1.0, 5.0);
    return std::exp2(exponent);
}

std::optional<double> ZoomStepper::adjust(double steps)
{
    if (steps == 0 || !std::isfinite(steps)) return std::nullopt;
    m_accumulator += steps;
    const double whole = std::trunc(m_accumulator);
    if (whole == 0) return std::nullopt;
    m_accumulator -= whole;
    const auto last = static_cast<double>(zoomLevels.size() - 1);
    double current = last;
    for (std::size_t i = 0; i + 1 < zoomLevels.size(); ++i) {
        if (zoomLevels[i] >= m_zoom) {
            current = static_cast<double>(i);
            break;
        }
    }
    const auto next = static_cast<std::size_t>(std::clamp(current + whole, 0.0, last));
    if (zoomLevels[next] == m_zoom) return std::nullopt;
    m_zoom = zoomLevels[next];
    return m_zoom;
}

int magnification(double zoom)
{
    if (!std::isfinite(zoom)) return static_cast<int>(defaultZoom);
    return static_cast<int>(std::clamp(std::round(zoom), zoomLevels.front(), zoomLevels.back()));
}

int sampleCount(double zoom, double scale)
{
    const double pixelSide = magnification(zoom) / usableScale(scale);
    const auto count = static_cast<int>(std::ceil(diameter / pixelSide));
    return count % 2 == 0 ? count + 1 : count;
}

std::optional<QRect> sampledPixels(QPointF pointer, double scale, QSize imageSize, double zoom)
{
    const int count = sampleCount(zoom, scale);
    if (imageSize.width() < count || imageSize.height() < count) return std::nullopt;
    const double s = usableScale(scale);
    const double column = std::floor(pointer.x() * s);
    const double row = std::floor(pointer.y() * s);
    if (!std::isfinite(column) || !std::isfinite(row)) return std::nullopt;
    const int half = count / 2;
    const auto centerX =
        static_cast<int>(std::clamp(column, double(half), double(imageSize.width() - half - 1)));
    const auto centerY =
        static_cast<int>(std::clamp(row, double(half), double(imageSize.height() - half - 1)));
    return QRect(centerX - half, centerY - half, count, count);
}

QRectF placement(QPointF pointer, double side, const QRectF& bounds, const std::optional<QRectF>& avoiding)
{
    const QRectF area = bounds.normalized().adjusted(edgeMargin, edgeMargin, -edgeMargin, -edgeMargin);
    const double right = pointer.x() + pointerGap;
    const double left = pointer.x() - pointerGap - side;
    const double up = pointer.y() - pointerGap - side;
    const double down = pointer.y() + pointerGap;
    const std::array<QRectF, 4> candidates{
        QRectF(right, up, side, side),
        QRectF(left, up, side, side),
        QRectF(right, down, side, side),
        QRectF(left, down, side, side),
    };
    if (avoiding) {
        for (const QRectF& candidate : candidates)
            if (inside(area, candidate) && !candidate.intersects(*avoiding)) return candidate;
    }
    for (const QRectF& candidate : candidates)
        if (inside(area, candidate)) return candidate;
    const QRectF& first = candidates.front();
    return QRectF(std::min(area.right() - side, std::max(first.x(), area.left())),
                  std::min(area.bottom() - side, std::max(first.y(), area.top())), side, side);
}

QRectF drawnSquare(const QRectF& loupe, double zoom, double scale)
{
    const double s = usableScale(scale);
    const double side = sampleCount(zoom, scale) * (magnification(zoom) / s);
    const QPointF center = loupe.center();
    const auto onGrid = [s](double value) { return std::round(value * s) / s; };
    return QRectF(onGrid(center.x() - side / 2), onGrid(center.y() - side / 2), side, side);
}

QString labelText(QPointF pointer, double scale, double zoom)
{
    const double s = usableScale(scale);
    const auto whole = [](double value) {
        return std::isfinite(value) ? static_cast<long long>(std::trunc(value)) : 0LL;
    };
    return QStringLiteral("%1, %2  \u00D7%3")
        .arg(whole(pointer.x() * s))
        .arg(whole(pointer.y() * s))
        .arg(magnification(zoom));
}

std::optional<QPoint> pixelUnder(QPointF point, double scale, QSize imageSize)
{
    const double s = usableScale(scale);
    const double column = std::floor(point.x() * s);
    const double row = std::floor(point.y() * s);
    if (!(column >= 0 && column < imageSize.width() && row >= 0 && row < imageSize.height()))
        return std::nullopt;
    return QPoint(static_cast<int>(column), static_cast<int>(row));
}

} // namespace tulvo::LoupeGeometry
