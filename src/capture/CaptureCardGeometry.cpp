#include "capture/CaptureCardGeometry.h"

#include "core/NameTable.h"

namespace tulvo {

namespace capture_card_geometry_detail {
// How far outside its place a new card starts.
constexpr double kSlideInDistance = 24;

bool isRight(CaptureCardCorner corner)
{
    return corner == CaptureCardCorner::bottomRight || corner == CaptureCardCorner::topRight;
}
} // namespace capture_card_geometry_detail

using capture_card_geometry_detail::isRight;
using capture_card_geometry_detail::kSlideInDistance;

double CaptureCardMetrics::actionRowWidth(int count)
{
    if (count <= 0) return 0;
    return actionButtonSide * count + actionRowSpacing * (count - 1);
}

QString titleKey(CaptureCardCorner corner)
{
    return QStringLiteral("card.corner.") + rawName(corner);
}

double slideInDX(CaptureCardCorner corner)
{
    return kSlideInDistance * outwardX(corner);
}

double outwardX(CaptureCardCorner corner)
{
    return isRight(corner) ? 1 : -1;
}

bool isBottom(CaptureCardCorner corner)
{
    return corner == CaptureCardCorner::bottomRight || corner == CaptureCardCorner::bottomLeft;
}

QPointF origin(CaptureCardCorner corner, QSizeF size, const QRectF& rect, double inset)
{
    const double x = isRight(corner) ? rect.right() - size.width() - inset : rect.left() + inset;
    const double y = isBottom(corner) ? rect.bottom() - size.height() - inset : rect.top() + inset;
    return {x, y};
}

std::optional<QRectF> captureStackFrame(const std::optional<QRectF>& stackScreen,
                                        const std::optional<QRectF>& survivor,
                                        const std::optional<QRectF>& fallback)
{
    if (stackScreen) return stackScreen;
    if (survivor) return survivor;
    return fallback;
}

} // namespace tulvo
