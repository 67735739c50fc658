// The laser pointer: a trail of timestamped samples that shrinks and fades within kLaserTrailLife
// seconds and never becomes part of the document.

#include "liveoverlay/LiveAnnotationCanvas.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tulvo {

using annotation::Point;
using annotation::Rect;

double LiveAnnotationCanvas::laserHalfWidth(double age)
{
    const double f = 1 - age / kLaserTrailLife;
    if (f >= 1) return kLaserMaxHalfWidth;
    return 0.5 * (3 + 5 * std::max(f, 0.0));
}

std::optional<Rect> LiveAnnotationCanvas::laserBounds() const
{
    bool any = false;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const auto& stroke : m_state.laserStrokes) {
        for (const LaserSample& sample : stroke) {
            const Point p = sample.point;
            minX = any ? std::min(minX, p.x) : p.x;
            minY = any ? std::min(minY, p.y) : p.y;
            maxX = any ? std::max(maxX, p.x) : p.x;
            maxY = any ? std::max(maxY, p.y) : p.y;
            any = true;
        }
    }
    if (!any) return std::nullopt;
    // The head's halo is the widest thing drawn around a sample.
    const double margin = kLaserHeadHaloDiameter / 2 + 2;
    return Rect(minX - margin, minY - margin, maxX - minX + 2 * margin, maxY - minY + 2 * margin);
}

void LiveAnnotationCanvas::appendLaserSample(Point point)
{
    const double at = now();
    auto& strokes = m_state.laserStrokes;
    if (strokes.empty()) strokes.emplace_back();
    auto& stroke = strokes.back();
    if (!stroke.empty() && annotation::distance(stroke.back().point, point) < kLaserMergeDistance)
        stroke.back().at = at; // jitter refreshes the head instead of lengthening the trail
    else
        stroke.push_back({point, at});
    ensureLaserTimer();
    setNeedsDisplay(laserBounds());
}

void LiveAnnotationCanvas::ensureLaserTimer()
{
    if (m_state.laserTimer) return;
    m_state.laserTimer = startTimer(kLaserInterval, true, [this] { tickLaser(); });
}

void LiveAnnotationCanvas::tickLaser()
{
    const std::optional<Rect> before = laserBounds();
    const double cutoff = now() - kLaserTrailLife;
    auto& strokes = m_state.laserStrokes;
    std::size_t count = 0;
    for (const auto& stroke : strokes)
        count += stroke.size();
    std::size_t left = 0;
    for (auto& stroke : strokes) {
        std::erase_if(stroke, [cutoff](const LaserSample& sample) { return sample.at < cutoff; });
        left += stroke.size();
    }
    std::erase_if(strokes, [](const auto& stroke) { return stroke.empty(); });
    if (strokes.empty() && m_state.laserTimer) {
        m_state.laserTimer->invalidate();
        m_state.laserTimer.reset();
    }
    if (left != count || !strokes.empty()) setNeedsDisplay(before);
}

void LiveAnnotationCanvas::clearLaser()
{
    if (m_state.laserTimer) m_state.laserTimer->invalidate();
    m_state.laserTimer.reset();
    m_state.laserStrokes.clear();
}

std::vector<LaserSample> LiveAnnotationCanvas::laserSmoothed(const std::vector<LaserSample>& stroke,
                                                             int subdivisions)
{
    const std::size_t n = stroke.size();
    if (n < 3 || subdivisions < 2) return stroke;
    std::vector<LaserSample> result;
    result.reserve((n - 1) * std::size_t(subdivisions) + 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const Point a = stroke[i == 0 ? 0 : i - 1].point;
        const LaserSample& b = stroke[i];
        const LaserSample& c = stroke[i + 1];
        const Point d = stroke[std::min(i + 2, n - 1)].point;
        for (int k = 0; k < subdivisions; ++k) {
            const double t = double(k) / subdivisions;
            const double t2 = t * t;
            const double t3 = t2 * t;
            const auto component = [&](double pa, double pb, double pc, double pd) {
                return 0.5 * (2 * pb + t * (pc - pa) + t2 * (2 * pa - 5 * pb + 4 * pc - pd) +
                              t3 * (3 * pb - pa - 3 * pc + pd));
            };
            result.push_back(
                {{component(a.x, b.point.x, c.point.x, d.x), component(a.y, b.point.y, c.point.y, d.y)},
                 b.at + t * (c.at - b.at)});
        }
    }
    result.push_back(stroke.back());
    return result;
}

QPainterPath LiveAnnotationCanvas::laserRibbon(const std::vector<LaserSample>& stroke, double now)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const std::size_t m = stroke.size();
    if (m == 0) return path;
    std::vector<QPointF> left(m);
    std::vector<QPointF> right(m);
    for (std::size_t j = 0; j < m; ++j) {
        const Point next = stroke[std::min(j + 1, m - 1)].point;
        const Point previous = stroke[j == 0 ? 0 : j - 1].point;
        const Point tangent = next - previous;
        const double length = std::hypot(tangent.x, tangent.y);
        const Point normal =
            length < kLaserDegenerateTangent ? Point{0, 1} : Point{-tangent.y / length, tangent.x / length};
        const double r = laserHalfWidth(now - stroke[j].at);
        left[j] = (stroke[j].point + normal * r).toQt();
        right[j] = (stroke[j].point - normal * r).toQt();
    }
    path.moveTo(left[0]);
    for (std::size_t j = 1; j < m; ++j)
        path.lineTo(left[j]);
    for (std::size_t j = m; j-- > 0;)
        path.lineTo(right[j]);
    path.closeSubpath();
    return path;
}

void LiveAnnotationCanvas::drawLaserTrail(QPainter& painter) const
{
    if (m_state.laserStrokes.empty()) return;
    const double at = now();
    std::vector<std::vector<LaserSample>> live;
    for (const auto& stroke : m_state.laserStrokes) {
        std::vector<LaserSample> kept;
        for (const LaserSample& sample : stroke)
            if (at - sample.at < kLaserTrailLife) kept.push_back(sample);
        if (!kept.empty()) live.push_back(std::move(kept));
    }
    if (live.empty()) return;

    QColor color = m_state.currentColor.qColor();
    if (!color.isValid()) color = QColor::fromRgbF(1.0f, 0.23f, 0.19f);
    color.setAlphaF(1);

    // The ribbons and their end dots are painted opaque into a layer that is composited once at the
    // trail's alpha, so overlapping parts do not darken each other.
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill);
    for (const auto& stroke : live) {
        if (stroke.size() > 1) shape.addPath(laserRibbon(laserSmoothed(stroke, kLaserSubdivisions), at));
        for (const LaserSample* end : {&stroke.front(), &stroke.back()}) {
            const double r = laserHalfWidth(at - end->at);
            shape.addEllipse(end->point.toQt(), r, r);
        }
    }
    const QRectF area = shape.boundingRect().adjusted(-1, -1, 1, 1);
    const QRect deviceArea = painter.transform().mapRect(area).toAlignedRect();
    if (!deviceArea.isEmpty()) {
        QImage layer(deviceArea.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter layerPainter(&layer);
            layerPainter.setRenderHint(QPainter::Antialiasing);
            layerPainter.translate(-deviceArea.topLeft());
            layerPainter.setTransform(painter.transform(), true);
            layerPainter.fillPath(shape, color);
        }
        painter.save();
        painter.resetTransform();
        painter.setOpacity(painter.opacity() * kLaserTrailAlpha);
        painter.drawImage(deviceArea.topLeft(), layer);
        painter.restore();
    }

    // The head, outside the layer.
    const QPointF head = live.back().back().point.toQt();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor halo = color;
    halo.setAlphaF(float(kLaserHeadHaloAlpha));
    painter.setBrush(halo);
    painter.drawEllipse(head, kLaserHeadHaloDiameter / 2, kLaserHeadHaloDiameter / 2);
    painter.setBrush(QColor::fromRgbF(1, 1, 1, float(kLaserHeadCoreAlpha)));
    painter.drawEllipse(head, kLaserHeadCoreDiameter / 2, kLaserHeadCoreDiameter / 2);
    painter.restore();
}

} // namespace tulvo
