#include "media/ThumbnailMaker.h"
#include "media/ThumbnailEncoding.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tulvo::thumbnail_detail {

QSize fittedSize(QSize size, int maxPixel)
{
    const qint64 width = size.width();
    const qint64 height = size.height();
    const qint64 longer = std::max(width, height);
    if (longer <= maxPixel) {
        return size;
    }
    const auto scaled = [&](qint64 side) {
        return static_cast<int>(std::max<qint64>(1, (side * maxPixel * 2 + longer) / (2 * longer)));
    };
    return {scaled(width), scaled(height)};
}

std::optional<QByteArray> encodePNG(const QImage& image)
{
    if (image.isNull()) {
        return std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) {
        return std::nullopt;
    }
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) {
        return std::nullopt;
    }
    buffer.close();
    return bytes;
}

} // namespace tulvo::thumbnail_detail

namespace tulvo {

std::optional<QByteArray> ThumbnailMaker::makePNG(const std::optional<QByteArray>& data) const
{
    using namespace thumbnail_detail;
    if (!data || data->isEmpty() || maxPixel <= 0) {
        return std::nullopt;
    }
    QByteArray bytes = *data;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QImageReader reader(&buffer);
    reader.setAllocationLimit(decodeAllocationLimitMB);
    reader.setAutoTransform(true);
    // The size as stored, from the header; a rotating orientation is applied after scaling, and
    // fitting into a square does not depend on it. Without one the cost of the decode is unknown.
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty() ||
        static_cast<std::int64_t>(stored.width()) * stored.height() > maxSourcePixels) {
        return std::nullopt;
    }
    // Decoders that can (JPEG, PNG) decode straight at the smaller size.
    const QSize target = fittedSize(stored, maxPixel);
    if (target != stored) {
        reader.setScaledSize(target);
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        return std::nullopt;
    }
    if (image.width() > maxPixel || image.height() > maxPixel) {
        image =
            image.scaled(fittedSize(image.size(), maxPixel), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return encodePNG(image);
}

} // namespace tulvo
