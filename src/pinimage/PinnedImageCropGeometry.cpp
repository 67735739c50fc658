#include "pinimage/PinnedImageCropGeometry.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace tulvo::PinnedImageCropGeometry {

bool needsCropDisplay(const std::optional<QRectF>& viewportUnitRect, int quarterTurns, bool flipHorizontal,
                      bool flipVertical)
{
    return viewportUnitRect.has_value() || (quarterTurns & 3) != 0 || flipHorizontal || flipVertical;
}

QSizeF displayedSize(QSizeF imageSize, int quarterTurns)
{
    return (quarterTurns & 1) != 0 ? imageSize.transposed() : imageSize;
}

std::optional<QTransform> imageToView(QSizeF imageSize, int quarterTurns, bool flipHorizontal,
                                      bool flipVertical, const QRectF& unitRect, const QRectF& bounds)
{
    if (imageSize.width() <= 0 || imageSize.height() <= 0) return std::nullopt;
    if (unitRect.width() <= 0 || unitRect.height() <= 0) return std::nullopt;
    if (bounds.width() <= 0 || bounds.height() <= 0) return std::nullopt;
    const QSizeF shown = displayedSize(imageSize, quarterTurns);
    const QRectF visible(unitRect.x() * shown.width(), unitRect.y() * shown.height(),
                         unitRect.width() * shown.width(), unitRect.height() * shown.height());

    // QTransform applies the last call first: read the image-to-displayed steps bottom up.
    QTransform toDisplayed;
    toDisplayed.translate(shown.width() / 2, shown.height() / 2);
    toDisplayed.scale(flipHorizontal ? -1 : 1, flipVertical ? -1 : 1);
    // With y down, a positive angle turns clockwise on screen.
    toDisplayed.rotate(90.0 * (quarterTurns & 3));
    toDisplayed.translate(-imageSize.width() / 2, -imageSize.height() / 2);

    QTransform toView;
    toView.translate(bounds.x(), bounds.y());
    toView.scale(bounds.width() / visible.width(), bounds.height() / visible.height());
    toView.translate(-visible.x(), -visible.y());
    return toDisplayed * toView;
}

QRectF visibleSourceRect(QSizeF imageSize, int quarterTurns, bool flipHorizontal, bool flipVertical,
                         const QRectF& unitRect, const QRectF& bounds)
{
    const auto transform =
        imageToView(imageSize, quarterTurns, flipHorizontal, flipVertical, unitRect, bounds);
    if (!transform || !transform->isInvertible()) return {};
    const QRectF part = transform->inverted().mapRect(bounds) & QRectF(QPointF(0, 0), imageSize);
    return part.isEmpty() ? QRectF() : part;
}

void drawVisiblePart(QPainter& painter, const QImage& image, int quarterTurns, bool flipHorizontal,
                     bool flipVertical, const QRectF& unitRect, const QRectF& bounds)
{
    if (image.isNull()) return;
    const QSizeF size = image.size();
    const auto transform = imageToView(size, quarterTurns, flipHorizontal, flipVertical, unitRect, bounds);
    const QRectF part = visibleSourceRect(size, quarterTurns, flipHorizontal, flipVertical, unitRect, bounds);
    if (!transform || part.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(*transform, true);
    painter.drawImage(part, image, part);
    painter.restore();
}

QRectF fittedRect(QSizeF imageSize, const QRectF& bounds)
{
    if (imageSize.isEmpty() || bounds.isEmpty()) return {};
    const double scale = std::min(bounds.width() / imageSize.width(), bounds.height() / imageSize.height());
    const QSizeF fitted = imageSize * scale;
    return {bounds.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted};
}

} // namespace tulvo::PinnedImageCropGeometry
