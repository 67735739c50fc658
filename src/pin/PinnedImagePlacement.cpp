#include "pin/PinnedImagePlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace tulvo {

QSizeF PinnedImagePixelSize::of(const QImage& image)
{
    return largest({image.size()}, image.deviceIndependentSize());
}

QSizeF PinnedImagePixelSize::largest(const std::vector<QSize>& representationPixelSizes, QSizeF pointSize)
{
    std::optional<QSize> best;
    for (const QSize& size : representationPixelSizes) {
        if (size.width() <= 0 || size.height() <= 0) continue;
        const auto area = [](QSize s) { return static_cast<qint64>(s.width()) * s.height(); };
        // Only a strictly larger area replaces the best, so the earliest wins a tie.
        if (!best || area(size) > area(*best)) best = size;
    }
    if (best) return QSizeF(*best);
    return {std::max(pointSize.width(), 1.0), std::max(pointSize.height(), 1.0)};
}

QSizeF PinnedImageReferenceSize::inPoints(QSizeF pixelSize, double backingScaleFactor)
{
    return {pixelSize.width() / backingScaleFactor, pixelSize.height() / backingScaleFactor};
}

PinnedImageInitialLayout PinnedImageInitialLayout::fit(QSizeF originalSize, const QRectF& visibleFrame)
{
    const QSizeF o(std::max(originalSize.width(), 1.0), std::max(originalSize.height(), 1.0));
    // Never enlarged beyond 100 % on creation; shrunk uniformly until it fits.
    const double scale =
        std::min({visibleFrame.width() / o.width(), 1.0, visibleFrame.height() / o.height()});
    const QSizeF size(std::round(o.width() * scale), std::round(o.height() * scale));
    const QPointF origin(std::round(visibleFrame.center().x() - size.width() / 2),
                         std::round(visibleFrame.center().y() - size.height() / 2));
    return {QRectF(origin, size), scale};
}

std::vector<PinnedStickerScreenBounds> PinnedStickerScreenBounds::attached()
{
    std::vector<PinnedStickerScreenBounds> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back({QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
    return screens;
}

namespace {

// The shift along one axis that brings [lo, hi] into [areaLo, areaHi]: a span longer than the area
// is aligned to its start; a span that touches an end exactly stays.
double shiftInto(double lo, double hi, double areaLo, double areaHi)
{
    if (hi - lo > areaHi - areaLo) return areaLo - lo;
    if (lo < areaLo) return areaLo - lo;
    if (hi > areaHi) return areaHi - hi;
    return 0;
}

} // namespace

std::optional<QRectF>
PinnedStickerOnScreenPlacement::frame(const QRectF& r, const std::vector<PinnedStickerScreenBounds>& screens)
{
    const PinnedStickerScreenBounds* target = nullptr;
    double bestOverlap = 0;
    for (const PinnedStickerScreenBounds& screen : screens) {
        const QRectF overlap = r.intersected(screen.frame);
        const double area = overlap.isValid() ? overlap.width() * overlap.height() : 0.0;
        if (area <= 0) continue;
        // Only a strictly larger overlap replaces the choice: ties go to the earlier display.
        if (!target || area > bestOverlap) {
            target = &screen;
            bestOverlap = area;
        }
    }
    if (!target) return std::nullopt;
    const QRectF& v = target->visibleFrame;
    // Too wide: left edges aligned. Too tall: top edges aligned (the smaller y here), the frame
    // sticking out at the bottom. Either way the one alignment is that of the area's minimum.
    const double dx = std::round(shiftInto(r.left(), r.right(), v.left(), v.right()));
    const double dy = std::round(shiftInto(r.top(), r.bottom(), v.top(), v.bottom()));
    return r.translated(dx, dy);
}

QRectF PinnedImageHoverRegion::interactionFrame(const QRectF& imageFrame,
                                                const std::vector<QRectF>& controlsFrames)
{
    QRectF region = imageFrame;
    for (const QRectF& controls : controlsFrames)
        if (!controls.isNull()) region = region.united(controls);
    return region;
}

} // namespace tulvo
