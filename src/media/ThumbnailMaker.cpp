#include "media/ThumbnailMaker.h"
#include "media/BoundedImageDecoder.h"
#include "media/ThumbnailEncoding.h"

#include <QBuffer>
#include <QImage>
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
    if (!data || data->isEmpty() || maxPixel <= 0) {
        return std::nullopt;
    }
    ImageDecodeLimits limits;
    limits.maxSourcePixels = maxSourcePixels;
    limits.maxPixel = maxPixel;
    limits.allocationLimitMB = decodeAllocationLimitMB;
    const std::expected<DecodedImage, ImageDecodeError> decoded = BoundedImageDecoder::decode(*data, limits);
    if (!decoded) {
        return std::nullopt;
    }
    return thumbnail_detail::encodePNG(decoded->image);
}

std::optional<QByteArray> ThumbnailMaker::makePNG(const QImage& picture) const
{
    if (picture.isNull() || maxPixel <= 0) {
        return std::nullopt;
    }
    const QSize fitted = thumbnail_detail::fittedSize(picture.size(), maxPixel);
    if (fitted == picture.size()) {
        return thumbnail_detail::encodePNG(picture);
    }
    return thumbnail_detail::encodePNG(
        picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace tulvo
