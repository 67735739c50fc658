#include "capture/WindowComposite.h"

#include <QColorSpace>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tulvo::WindowComposite {

namespace window_composite_detail {

// The image's colour space when its pixels are RGB; grey, indexed and bitmap images have none to
// hand on.
QColorSpace rgbColorSpace(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_Invalid:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_Alpha8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16: return {};
    default: return image.colorSpace();
    }
}

} // namespace window_composite_detail

std::optional<QRectF> unionOf(const std::vector<QRectF>& rects)
{
    if (rects.empty()) return std::nullopt;
    // By hand: QRectF::united skips rectangles of zero size, which still mark a place here.
    QRectF first = rects.front().normalized();
    double left = first.left(), top = first.top(), right = first.right(), bottom = first.bottom();
    for (const QRectF& rect : rects) {
        const QRectF r = rect.normalized();
        left = std::min(left, r.left());
        top = std::min(top, r.top());
        right = std::max(right, r.right());
        bottom = std::max(bottom, r.bottom());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

std::optional<QRectF> unionOf(const std::vector<Layer>& layers)
{
    std::vector<QRectF> frames;
    frames.reserve(layers.size());
    for (const Layer& layer : layers)
        frames.push_back(layer.frame);
    return unionOf(frames);
}

std::optional<QImage> render(const std::vector<Layer>& layers, const QRectF& rect, double scale)
{
    if (layers.empty()) return std::nullopt;
    const double s = std::max(scale, 1.0);
    const long width = std::lround(rect.width() * s);
    const long height = std::lround(rect.height() * s);
    if (width <= 0 || height <= 0) return std::nullopt;

    const QColorSpace first = window_composite_detail::rgbColorSpace(layers.front().image);
    const QColorSpace space = first.isValid() ? first : QColorSpace(QColorSpace::DisplayP3);
    QImage canvas(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull()) return std::nullopt;
    canvas.fill(Qt::transparent);
    canvas.setColorSpace(space);

    QPainter painter(&canvas);
    // Pixels are placed one to one, never resampled.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const Layer& layer : layers) {
        if (layer.image.isNull()) continue;
        const QPoint at(int(std::lround((layer.frame.x() - rect.x()) * s)),
                        int(std::lround((layer.frame.y() - rect.y()) * s)));
        const QColorSpace own = window_composite_detail::rgbColorSpace(layer.image);
        QImage image = layer.image;
        // Drawn at its own pixel size, whatever ratio the image claims.
        image.setDevicePixelRatio(1.0);
        if (own.isValid() && own != space) image.convertToColorSpace(space);
        painter.drawImage(at, image);
    }
    painter.end();
    return canvas;
}

} // namespace tulvo::WindowComposite
