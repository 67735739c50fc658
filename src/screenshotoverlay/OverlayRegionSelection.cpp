#include "screenshotoverlay/OverlayRegionSelection.h"

#include "screenshotoverlay/ScreenshotSelectionGeometry.h"

#include <cmath>

namespace tulvo {

namespace overlay_region_selection_detail {

// Products of a logical coordinate and the scale land a hair off whole pixels; that hair must not
// push an edge out by a whole pixel.
constexpr double kPixelTolerance = 1e-6;

int floorPixel(double value)
{
    return static_cast<int>(std::floor(value + kPixelTolerance));
}
int ceilPixel(double value)
{
    return static_cast<int>(std::ceil(value - kPixelTolerance));
}

} // namespace overlay_region_selection_detail

OverlayRegionSelection::OverlayRegionSelection(QSizeF bounds, double scale)
    : m_bounds(bounds), m_scale(scale > 0 ? scale : 1.0)
{
}

void OverlayRegionSelection::begin(QPointF local, bool shift, bool alt, bool snapping)
{
    m_start = local;
    m_current = local;
    m_constrained = shift;
    m_fromCenter = alt;
    restartSnapping(snapping);
}

void OverlayRegionSelection::moveTo(QPointF local, bool shift, bool alt)
{
    if (!m_start) return;
    m_current = local;
    m_constrained = shift;
    m_fromCenter = alt;
}

std::optional<QPointF> OverlayRegionSelection::nudge(QPointF delta)
{
    if (!m_start || !m_current) return std::nullopt;
    m_current = clamped(*m_current + delta);
    m_snapSuppressed = true;
    return m_current;
}

void OverlayRegionSelection::end()
{
    m_start.reset();
    m_current.reset();
}

void OverlayRegionSelection::restartSnapping(bool snapping)
{
    m_snapping = snapping;
    m_snapSuppressed = false;
}

bool OverlayRegionSelection::snapsNow(bool shift, bool alt) const
{
    return m_snapping && !m_snapSuppressed && !shift && !alt;
}

std::optional<QRectF> OverlayRegionSelection::live() const
{
    if (!m_start || !m_current) return std::nullopt;
    return ScreenshotSelectionGeometry::liveSelection(*m_start, *m_current, QRectF(QPointF(0, 0), m_bounds),
                                                      m_constrained, m_fromCenter);
}

QPointF OverlayRegionSelection::clamped(QPointF local) const
{
    return ScreenshotSelectionGeometry::clampToBounds(local, m_bounds);
}

QRectF OverlayRegionSelection::snapped(const QRectF& local) const
{
    return ScreenshotSelectionGeometry::snapToPixels(local, m_scale);
}

QRect OverlayRegionSelection::pixelRect(const QRectF& local, std::optional<QSize> picture) const
{
    using namespace overlay_region_selection_detail;
    const QRectF r = local.normalized();
    const QRect pixels(QPoint(floorPixel(r.left() * m_scale), floorPixel(r.top() * m_scale)),
                       QPoint(ceilPixel(r.right() * m_scale) - 1, ceilPixel(r.bottom() * m_scale) - 1));
    const QSize area = picture.value_or(
        QSize(ceilPixel(m_bounds.width() * m_scale), ceilPixel(m_bounds.height() * m_scale)));
    return pixels.intersected(QRect(QPoint(0, 0), area));
}

} // namespace tulvo
