#include "recordingsession/RecordingChromeGeometry.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tulvo::RecordingChromeGeometry {

QRectF badgeFrame(const QRectF& region)
{
    const QPointF centre = region.center();
    return {centre.x() - kBadgeSide / 2, centre.y() - kBadgeSide / 2, kBadgeSide, kBadgeSide};
}

QRectF borderWindowFrame(const QRectF& region)
{
    return region.adjusted(-kBorderOutset, -kBorderOutset, kBorderOutset, kBorderOutset);
}

QRectF bracketRect(const QSizeF& windowSize)
{
    return QRectF(QPointF(0, 0), windowSize)
        .adjusted(kBracketInset, kBracketInset, -kBracketInset, -kBracketInset);
}

double bracketArm(const QRectF& rect)
{
    return std::min(std::min(rect.width(), rect.height()) * kBracketArmShare, kBracketMaxArm);
}

QPainterPath bracketPath(const QRectF& r)
{
    const double arm = bracketArm(r);
    QPainterPath path;
    const auto corner = [&path](QPointF from, QPointF at, QPointF to) {
        path.moveTo(from);
        path.lineTo(at);
        path.lineTo(to);
    };
    corner({r.left(), r.top() + arm}, r.topLeft(), {r.left() + arm, r.top()});
    corner({r.right() - arm, r.top()}, r.topRight(), {r.right(), r.top() + arm});
    corner({r.right(), r.bottom() - arm}, r.bottomRight(), {r.right() - arm, r.bottom()});
    corner({r.left() + arm, r.bottom()}, r.bottomLeft(), {r.left(), r.bottom() - arm});
    return path;
}

HUDPlacement hudPlacement(const QSizeF& barSize, const QRectF& region, const QRectF& available,
                          std::optional<HUDSide> keeping)
{
    const double w = barSize.width();
    const double h = barSize.height();
    // Above: nearer the top of the screen (smaller y); below: nearer its bottom.
    const bool fitsAbove = available.top() + kHUDScreenMargin <= region.top() - kHUDRegionGap - h;
    const bool fitsBelow = region.bottom() + kHUDRegionGap + h <= available.bottom() - kHUDScreenMargin;
    const double aboveY = std::max(available.top() + kHUDScreenMargin, region.top() - kHUDRegionGap - h);
    const double x = std::min(available.right() - w - kHUDScreenMargin,
                              std::max(region.center().x() - w / 2, available.left() + kHUDScreenMargin));
    if (keeping == HUDSide::above && fitsAbove) return {{x, aboveY}, HUDSide::above};
    if (fitsBelow) return {{x, region.bottom() + kHUDRegionGap}, HUDSide::below};
    return {{x, aboveY}, HUDSide::above};
}

QPointF hudOriginClearOf(QPointF pointer, QPointF origin, const QSizeF& barSize, const QRectF& available)
{
    if (!QRectF(origin, barSize).contains(pointer)) return origin;
    const double before = pointer.x() - kHUDRegionGap - barSize.width();
    if (before >= available.left() + kHUDScreenMargin) return {before, origin.y()};
    const double after = pointer.x() + kHUDRegionGap;
    if (after + barSize.width() <= available.right() - kHUDScreenMargin) return {after, origin.y()};
    return origin;
}

QRectF usableArea(const QRectF& region, std::span<const ScreenArea> screens)
{
    for (const ScreenArea& screen : screens)
        if (screen.frame.intersects(region)) return screen.available;
    return region;
}

QSizeF progressSize(const QSizeF& textSize)
{
    return {textSize.width() + 2 * kProgressHorizontalMargin,
            textSize.height() + 2 * kProgressVerticalMargin};
}

QRectF progressFrame(const QSizeF& size, QPointF pointer, std::span<const ScreenArea> screens,
                     std::size_t mainIndex)
{
    QRectF available;
    const auto under = std::find_if(screens.begin(), screens.end(), [pointer](const ScreenArea& screen) {
        return screen.frame.contains(pointer);
    });
    if (under != screens.end())
        available = under->available;
    else if (mainIndex < screens.size())
        available = screens[mainIndex].available;
    return {available.center().x() - size.width() / 2,
            available.bottom() - kProgressBottomGap - size.height(), size.width(), size.height()};
}

int progressPercent(double fraction)
{
    if (std::isnan(fraction)) return 0;
    const double percent = std::round(std::clamp(fraction, -1.0, 2.0) * 100);
    return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

} // namespace tulvo::RecordingChromeGeometry
