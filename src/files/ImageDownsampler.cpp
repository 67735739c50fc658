#include "files/ImageDownsampler.h"

#include "core/RegularFile.h"
#include "files/PdfDocument.h"
#include "media/BoundedImageDecoder.h"
#include "system/SecurityScopedFileAccess.h"

#include <QBuffer>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace tulvo::image_downsampler_detail {

// An image reader over a regular file, opened through its descriptor so the file read is the file
// that was checked. The reader answers nothing useful when the file is not an image.
template <typename Body>
auto withFileDevice(const SecurityScopedFileAccess& access, const QUrl& fileURL, Body&& body)
    -> decltype(body(std::declval<QIODevice&>(), QString()))
{
    using Result = decltype(body(std::declval<QIODevice&>(), QString()));
    if (!fileURL.isLocalFile()) return Result{};
    const QString path = fileURL.toLocalFile();
    return access.withAccess(
        {path}, [&](const std::vector<SecurityScopedFileAccess::Access>& accesses) -> Result {
            const QUrl opened = accesses.empty() ? fileURL : accesses.front().url;
            if (!opened.isLocalFile()) return Result{};
            const QString openedPath = opened.toLocalFile();
            std::optional<RegularFile::Descriptor> descriptor = RegularFile::open(openedPath);
            if (!descriptor) return Result{};
            QFile file;
            if (!file.open(descriptor->fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
                return Result{};
            return body(static_cast<QIODevice&>(file), openedPath);
        });
}

void prepare(QImageReader& reader)
{
    reader.setAllocationLimit(ImageDownsampler::decodeAllocationLimitMB);
    reader.setDecideFormatFromContent(true);
}

// The image at most max(maxPixel, 1) pixels on its longer side, never enlarged, turned upright, with
// the size of the whole image in display orientation.
std::optional<ImageDownsampler::DownsampledImage> downsampled(QIODevice& device, int maxPixel)
{
    ImageDecodeLimits limits;
    limits.maxPixel = std::max(maxPixel, 1);
    limits.allocationLimitMB = ImageDownsampler::decodeAllocationLimitMB;
    std::expected<DecodedImage, ImageDecodeError> decoded = BoundedImageDecoder::decode(device, limits);
    if (!decoded) return std::nullopt;
    const QSize source = decoded->sourceSize;
    const QSizeF natural = ImageDownsampler::orientedNaturalSize(
        source.width(), source.height(), decoded->image.width(), decoded->image.height());
    return ImageDownsampler::DownsampledImage{std::move(decoded->image), natural};
}

std::optional<QImage> fullResolution(QIODevice& device)
{
    ImageDecodeLimits limits;
    limits.allocationLimitMB = ImageDownsampler::decodeAllocationLimitMB;
    std::expected<DecodedImage, ImageDecodeError> decoded = BoundedImageDecoder::decode(device, limits);
    if (!decoded) return std::nullopt;
    return std::move(decoded->image);
}

std::optional<QSizeF> pixelSize(QIODevice& device)
{
    QImageReader reader(&device);
    prepare(reader);
    if (!reader.canRead()) return std::nullopt;
    const QSize size = reader.size();
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0) return std::nullopt;
    // Every orientation that turns by a quarter carries the 90-degree bit.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) {
        return QSizeF(size.height(), size.width());
    }
    return QSizeF(size);
}

// The pixel count of a bitmap of that size, checked against the decode limit.
bool fitsAllocationLimit(int width, int height)
{
    const double bytes = double(width) * double(height) * 4.0;
    return bytes <= double(ImageDownsampler::decodeAllocationLimitMB) * 1024.0 * 1024.0;
}

int scaledSide(double side, double scale)
{
    return std::max(static_cast<int>(std::lround(side * scale)), 1);
}

std::optional<ImageDownsampler::DownsampledImage> rasterizePDF(QIODevice& device, int maxPixel)
{
    const std::unique_ptr<PdfDocument> document = PdfDocument::open(device);
    if (!document) return std::nullopt;
    const QSizeF points = document->pageSize(0);
    if (!(points.width() > 0) || !(points.height() > 0)) return std::nullopt;
    const double scale = double(maxPixel) / std::max(points.width(), points.height());
    const int width = scaledSide(points.width(), scale);
    const int height = scaledSide(points.height(), scale);
    if (!fitsAllocationLimit(width, height)) return std::nullopt;
    const double dpi = 72.0 * scale;
    QImage image = document->render(0, dpi);
    if (image.isNull()) return std::nullopt;
    if (image.size() != QSize(width, height)) {
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return ImageDownsampler::DownsampledImage{std::move(image), points};
}

std::optional<ImageDownsampler::DownsampledImage> rasterizeDrawing(QIODevice& device, int maxPixel)
{
    QImageReader reader(&device);
    prepare(reader);
    if (!reader.canRead()) return std::nullopt;
    const QSize points = reader.size();
    if (!points.isValid() || points.width() <= 0 || points.height() <= 0) return std::nullopt;
    const double scale = double(maxPixel) / std::max(points.width(), points.height());
    const int width = scaledSide(points.width(), scale);
    const int height = scaledSide(points.height(), scale);
    if (!fitsAllocationLimit(width, height)) return std::nullopt;
    reader.setScaledSize(QSize(width, height));
    QImage drawn = reader.read();
    if (drawn.isNull()) return std::nullopt;
    QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    {
        QPainter painter(&bitmap);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRect(0, 0, width, height), drawn);
    }
    return ImageDownsampler::DownsampledImage{std::move(bitmap), QSizeF(points)};
}

} // namespace tulvo::image_downsampler_detail

namespace tulvo::ImageDownsampler {

namespace detail = image_downsampler_detail;

std::optional<DownsampledImage> downsample(const SecurityScopedFileAccess& access, const QUrl& fileURL,
                                           int maxPixel)
{
    return detail::withFileDevice(access, fileURL, [&](QIODevice& device, const QString&) {
        return detail::downsampled(device, maxPixel);
    });
}

std::optional<DownsampledImage> downsample(const QByteArray& data, int maxPixel)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    return detail::downsampled(buffer, maxPixel);
}

std::optional<QImage> downsampledCGImage(const QByteArray& data, int maxPixel)
{
    std::optional<DownsampledImage> result = downsample(data, maxPixel);
    if (!result) return std::nullopt;
    return std::move(result->image);
}

std::optional<DownsampledImage> downsampledCGImageWithNaturalSize(const QByteArray& data, int maxPixel)
{
    return downsample(data, maxPixel);
}

QSizeF orientedNaturalSize(int sourceWidth, int sourceHeight, int thumbnailWidth, int thumbnailHeight)
{
    const int sourceMax = std::max(sourceWidth, sourceHeight);
    const int thumbMax = std::max(thumbnailWidth, thumbnailHeight);
    if (sourceMax <= 0 || thumbMax <= 0) {
        return QSizeF(std::max(thumbnailWidth, 1), std::max(thumbnailHeight, 1));
    }
    const double ratio = double(sourceMax) / double(thumbMax);
    return QSizeF(thumbnailWidth * ratio, thumbnailHeight * ratio);
}

std::optional<QImage> fullResolutionDecode(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    return detail::fullResolution(buffer);
}

std::optional<QImage> fullResolutionDecode(const SecurityScopedFileAccess& access, const QUrl& fileURL)
{
    return detail::withFileDevice(
        access, fileURL, [&](QIODevice& device, const QString&) { return detail::fullResolution(device); });
}

std::optional<DownsampledImage> rasterizeAppKitImage(const SecurityScopedFileAccess& access,
                                                     const QUrl& fileURL, int maxPixel)
{
    if (maxPixel <= 0) return std::nullopt;
    return detail::withFileDevice(
        access, fileURL, [&](QIODevice& device, const QString& path) -> std::optional<DownsampledImage> {
            const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(path, &device);
            device.seek(0);
            if (type.inherits(QStringLiteral("application/pdf")))
                return detail::rasterizePDF(device, maxPixel);
            return detail::rasterizeDrawing(device, maxPixel);
        });
}

std::optional<QSizeF> naturalPixelSize(const SecurityScopedFileAccess& access, const QUrl& fileURL)
{
    return detail::withFileDevice(
        access, fileURL, [&](QIODevice& device, const QString&) { return detail::pixelSize(device); });
}

std::optional<QSizeF> naturalPixelSize(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    return detail::pixelSize(buffer);
}

} // namespace tulvo::ImageDownsampler
