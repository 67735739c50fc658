#include "screenshotoverlay/FloatingToolbarPlacement.h"

#include <algorithm>

namespace tulvo::FloatingToolbarPlacement {

namespace {

// The lower bound first, then the upper one, so the upper bound wins when the room is too small.
double clampRaisedThenLowered(double value, double lower, double upper)
{
    return std::min(std::max(value, lower), upper);
}

double clampedCenterX(double x, QSizeF size, QSizeF display)
{
    return clampRaisedThenLowered(x, size.width() / 2 + edgeMargin, display.width() - edgeMargin - size.width() / 2);
}

// The top edge of a manually placed toolbar: its bottom at least the margin above the display's
// bottom, and, winning over that, its top at least the margin below the display's top.
double clampedManualTop(double top, QSizeF size, QSizeF display)
{
    return std::max(std::min(top, display.height() - edgeMargin - size.height()), edgeMargin);
}

QRectF frameAt(double centerX, double top, QSizeF size)
{
    return QRectF(centerX - size.width() / 2, top, size.width(), size.height());
}

} // namespace

QRectF manualFrame(QSizeF size, QSizeF display, QPointF anchor)
{
    return frameAt(clampedCenterX(anchor.x(), size, display), clampedManualTop(anchor.y(), size, display), size);
}

Placement place(QSizeF size, QSizeF display, const QRectF& region, std::optional<QPointF> manualAnchor)
{
    if (manualAnchor) return {manualFrame(size, display, *manualAnchor), false};

    const QRectF r = region.normalized();
    const double centerX = clampedCenterX(r.center().x(), size, display);
    const double h = size.height();
    const double H = display.height();
    // Under the region.
    if (H - (r.bottom() + regionGap) - h >= edgeMargin) return {frameAt(centerX, r.bottom() + regionGap, size), false};
    // Over it.
    if (r.top() - regionGap - h >= edgeMargin) return {frameAt(centerX, r.top() - regionGap - h, size), true};
    // Inside, near its bottom edge; still on the display.
    const double top = std::max(r.bottom() - insideInset - h, edgeMargin);
    return {frameAt(centerX, top, size), false};
}

bool dropsManualAnchor(QSizeF size, QSizeF display, QPointF anchor, const QRectF& newRegion)
{
    return manualFrame(size, display, anchor).intersects(newRegion.normalized());
}

QPointF Drag::moved(QSizeF translation, bool isFirst, const QRectF& frame)
{
    if (isFirst || !m_start)
        m_start = QPointF(frame.center().x() - translation.width(), frame.top() - translation.height());
    return *m_start + QPointF(translation.width(), translation.height());
}

} // namespace tulvo::FloatingToolbarPlacement
