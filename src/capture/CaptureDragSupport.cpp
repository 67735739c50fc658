#include "capture/CaptureDragSupport.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tulvo::CaptureDragSupport {

namespace {

// A plain page with a folded corner, drawn here so that a drag never waits on the icon theme.
QImage documentIcon(QSize size)
{
    QImage icon(size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    const double side = std::min(size.width(), size.height());
    const double width = side * 0.72;
    const QRectF page(QPointF((size.width() - width) / 2, (size.height() - side) / 2 + side * 0.04),
                      QSizeF(width, side * 0.92));
    const double fold = width * 0.3;
    QPainterPath outline;
    outline.moveTo(page.topLeft());
    outline.lineTo(page.right() - fold, page.top());
    outline.lineTo(page.right(), page.top() + fold);
    outline.lineTo(page.bottomRight());
    outline.lineTo(page.bottomLeft());
    outline.closeSubpath();
    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);

    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x8A, 0x8F, 0x98), std::max(1.0, side / 64)));
    painter.setBrush(QColor(0xFA, 0xFA, 0xFA));
    painter.drawPath(outline);
    painter.setBrush(QColor(0xE2, 0xE4, 0xE8));
    painter.drawPath(corner);
    return icon;
}

} // namespace

QImage cardDragImage(const QImage& thumbnail, QSize size, double cornerRadius)
{
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    if (thumbnail.width() <= 0 || thumbnail.height() <= 0 || size.isEmpty()) return result;

    const double scale =
        std::max(double(size.width()) / thumbnail.width(), double(size.height()) / thumbnail.height());
    const QSizeF drawn(thumbnail.width() * scale, thumbnail.height() * scale);
    const QPointF origin((size.width() - drawn.width()) * 0.5, (size.height() - drawn.height()) * 0.5);

    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QRectF(origin, drawn), thumbnail);
    return result;
}

std::vector<DraggingItem> draggingItems(const QList<QUrl>& urls, const QImage& image, const QRectF& frame)
{
    std::vector<DraggingItem> items;
    items.reserve(urls.size());
    for (qsizetype i = 0; i < urls.size(); ++i) {
        // Below is +y here, where the platform the look comes from counts up.
        const double offset = kStackOffset * double(i);
        const QRectF moved = frame.translated(offset, offset);
        const QSize pixels(std::max(1, int(std::ceil(frame.width()))),
                           std::max(1, int(std::ceil(frame.height()))));
        items.push_back({urls[i], moved, image.isNull() ? documentIcon(pixels) : image});
    }
    return items;
}

DragPicture composedPicture(const std::vector<DraggingItem>& items)
{
    if (items.empty()) return {};
    QRectF bounds;
    for (const DraggingItem& item : items)
        bounds = bounds.isNull() ? item.frame : bounds.united(item.frame);
    const QSize pixels(int(std::ceil(bounds.width())), int(std::ceil(bounds.height())));
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const DraggingItem& item : items)
        painter.drawImage(item.frame.translated(-bounds.topLeft()), item.contents);
    painter.end();
    return {picture, bounds.topLeft()};
}

} // namespace tulvo::CaptureDragSupport
