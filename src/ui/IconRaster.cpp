#include "ui/IconRaster.h"

#include "media/BoundedImageDecoder.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tulvo::IconRaster {

namespace {

// An icon file larger than this is not an icon.
constexpr qint64 kMaxIconFileBytes = 16 * 1024 * 1024;
// Nor is a picture of more pixels than a 4096 x 4096 one.
constexpr std::int64_t kMaxIconPixels = 4096LL * 4096LL;

bool isSvg(const QString& path)
{
    return path.endsWith(QLatin1StringView(".svg"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1StringView(".svgz"), Qt::CaseInsensitive);
}

} // namespace

QImage render(const QString& path, int pixelSide, double zoom)
{
    if (pixelSide <= 0 || !(zoom > 0) || !std::isfinite(zoom)) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxIconFileBytes) return {};

    const double drawn = pixelSide * zoom;
    const double origin = (pixelSide - drawn) / 2.0;
    QImage canvas(pixelSide, pixelSide, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);

    if (isSvg(path)) {
        QSvgRenderer renderer(file.readAll());
        if (!renderer.isValid()) return {};
        QSizeF size = renderer.defaultSize();
        if (size.isEmpty()) size = QSizeF(1, 1);
        const QSizeF fitted = size.scaled(drawn, drawn, Qt::KeepAspectRatio);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter,
                        QRectF(origin + (drawn - fitted.width()) / 2.0,
                               origin + (drawn - fitted.height()) / 2.0, fitted.width(), fitted.height()));
        return canvas;
    }

    // Scaled while it is read: an icon file is never held larger than it is drawn.
    ImageDecodeLimits limits;
    limits.maxSourcePixels = kMaxIconPixels;
    limits.maxPixel = std::max(1, static_cast<int>(std::ceil(drawn)));
    const std::expected<DecodedImage, ImageDecodeError> decoded = BoundedImageDecoder::decode(file, limits);
    if (!decoded) return {};
    const QImage& source = decoded->image;
    const QSizeF fitted = QSizeF(source.size()).scaled(drawn, drawn, Qt::KeepAspectRatio);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(origin + (drawn - fitted.width()) / 2.0,
                             origin + (drawn - fitted.height()) / 2.0, fitted.width(), fitted.height()),
                      source);
    return canvas;
}

QImage tinted(const QImage& image, const QColor& color)
{
    if (image.isNull()) return {};
    QImage result = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    return result;
}

} // namespace tulvo::IconRaster
