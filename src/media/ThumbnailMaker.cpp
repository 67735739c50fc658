#include "media/ThumbnailMaker.h"
#include "media/BoundedImageDecoder.h"
#include "media/ThumbnailEncoding.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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

// `picture` reduced `factor` times on each side by averaging blocks of factor × factor pixels, a
// few rows at a time: no copy of the whole picture is made, whatever its format (a 5000 × 2500
// screenshot's pixels are 50 MB, and converting or smoothly scaling it whole holds two more copies
// of that size).
QImage reducedByBlocks(const QImage& picture, int factor)
{
    const int width = picture.width();
    const int height = picture.height();
    const int outWidth = (width + factor - 1) / factor;
    const int outHeight = (height + factor - 1) / factor;
    const bool alpha = picture.hasAlphaChannel();
    QImage reduced(outWidth, outHeight, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (reduced.isNull()) return {};
    std::vector<std::uint32_t> sums(std::size_t(outWidth) * 4);
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(outWidth));
    for (int outY = 0; outY < outHeight; ++outY) {
        const int top = outY * factor;
        const int rows = std::min(factor, height - top);
        // The band in a format whose pixels are read as they are, at the band's size alone.
        const QImage band =
            picture.copy(0, top, width, rows).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (band.isNull()) return {};
        std::fill(sums.begin(), sums.end(), 0U);
        std::fill(counts.begin(), counts.end(), 0U);
        for (int y = 0; y < rows; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(band.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const std::size_t at = std::size_t(x / factor);
                const QRgb pixel = line[x];
                sums[at * 4] += qRed(pixel);
                sums[at * 4 + 1] += qGreen(pixel);
                sums[at * 4 + 2] += qBlue(pixel);
                sums[at * 4 + 3] += qAlpha(pixel);
                ++counts[at];
            }
        }
        auto* out = reinterpret_cast<QRgb*>(reduced.scanLine(outY));
        for (int x = 0; x < outWidth; ++x) {
            const std::uint32_t count = std::max(1U, counts[std::size_t(x)]);
            const auto mean = [&](int channel) {
                return int((sums[std::size_t(x) * 4 + std::size_t(channel)] + count / 2) / count);
            };
            out[x] = qRgba(mean(0), mean(1), mean(2), alpha ? mean(3) : 255);
        }
    }
    return reduced;
}

QImage scaledDown(const QImage& picture, QSize fitted)
{
    if (picture.isNull() || fitted.isEmpty()) return {};
    // First reduced by whole blocks to at least twice the thumbnail's size, then scaled smoothly
    // from there: only the small reduction is ever scaled (and converted) whole.
    const int factor = std::max(1, std::max(picture.width() / std::max(1, fitted.width()),
                                            picture.height() / std::max(1, fitted.height())) /
                                       2);
    const QImage source = factor > 1 ? reducedByBlocks(picture, factor) : picture;
    if (source.isNull()) return {};
    return source.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
    const QImage thumbnail = thumbnail_detail::scaledDown(picture, fitted);
    if (thumbnail.isNull()) {
        return std::nullopt;
    }
    return thumbnail_detail::encodePNG(thumbnail);
}

} // namespace tulvo
