#include "panel/ClipImages.h"

#include "core/FileURLPathDecoder.h"
#include "core/RegularFile.h"
#include "core/UTI.h"
#include "files/ImageDownsampler.h"
#include "media/BoundedImageDecoder.h"
#include "panel/RepresentationLookup.h"
#include "system/SecurityScopedFileAccess.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cmath>

namespace tulvo::ClipImages {

namespace {

QString extensionOf(const QString& path)
{
    return QFileInfo(path).suffix();
}

} // namespace

std::optional<QByteArray> bestImageData(const std::vector<Representation>& reps)
{
    for (const QString* uti : {&UTI::png, &UTI::tiff, &UTI::jpeg, &UTI::gif, &UTI::image})
        if (const Representation* rep = firstOfType(reps, *uti)) return rep->data;
    for (const Representation& rep : reps)
        if (UTI::isImage(rep.uti)) return rep.data;
    return std::nullopt;
}

QString imageFileExtension(const std::vector<Representation>& reps)
{
    const auto has = [&](const QString& uti) { return firstOfType(reps, uti) != nullptr; };
    if (has(UTI::png)) return QStringLiteral("png");
    if (has(UTI::tiff)) return QStringLiteral("tiff");
    if (has(UTI::jpeg)) return QStringLiteral("jpeg");
    if (has(UTI::gif)) return QStringLiteral("gif");
    return QStringLiteral("png");
}

std::optional<QString> singleImageFilePath(const std::vector<Representation>& reps)
{
    const std::vector<QString> paths = FileURLPathDecoder::paths(reps);
    if (paths.size() != 1) return std::nullopt;
    if (!UTI::isImageFileExtension(extensionOf(paths.front()))) return std::nullopt;
    return paths.front();
}

bool isSingleImageFileClip(const std::vector<Representation>& reps)
{
    return singleImageFilePath(reps).has_value();
}

std::optional<QImage> decodedImage(const QString& path)
{
    const std::optional<QByteArray> data = RegularFile::read(path, thumbnailFileMaxBytes);
    if (!data) return std::nullopt;
    return ImageDownsampler::fullResolutionDecode(*data);
}

std::optional<QImage> decodedImage(const SecurityScopedFileAccess& access,
                                   const std::vector<Representation>& reps, int maxPixel)
{
    if (const std::optional<QString> path = singleImageFilePath(reps)) {
        const QUrl url = QUrl::fromLocalFile(*path);
        if (auto image = ImageDownsampler::downsample(access, url, maxPixel)) return std::move(image->image);
        if (auto drawn = ImageDownsampler::rasterizeAppKitImage(access, url, maxPixel))
            return std::move(drawn->image);
        return std::nullopt;
    }
    const std::optional<QByteArray> data = bestImageData(reps);
    if (!data) return std::nullopt;
    if (auto image = ImageDownsampler::downsample(*data, maxPixel)) return std::move(image->image);
    return std::nullopt;
}

std::optional<QImage> fullDecodedImage(const SecurityScopedFileAccess& access,
                                       const std::vector<Representation>& reps)
{
    if (const std::optional<QString> path = singleImageFilePath(reps)) {
        const QUrl url = QUrl::fromLocalFile(*path);
        if (auto image = ImageDownsampler::fullResolutionDecode(access, url)) return image;
        if (auto drawn = ImageDownsampler::rasterizeAppKitImage(access, url, fullRasterizePixel))
            return std::move(drawn->image);
        return std::nullopt;
    }
    const std::optional<QByteArray> data = bestImageData(reps);
    if (!data) return std::nullopt;
    return ImageDownsampler::fullResolutionDecode(*data);
}

QImage downscale(const QImage& image, double maxDimension)
{
    const double w = image.width();
    const double h = image.height();
    if (w <= maxDimension && h <= maxDimension) return image;
    if (w <= 0 || h <= 0 || maxDimension <= 0) return image;
    const double s = std::min(maxDimension / h, maxDimension / w);
    const QSize size(std::max(1, int(std::lround(w * s))), std::max(1, int(std::lround(h * s))));
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::int64_t imageCost(const QImage& image)
{
    const std::int64_t pixels = std::int64_t(std::max(image.width(), 0)) * std::max(image.height(), 0);
    return std::max<std::int64_t>(4 * pixels, 1);
}

QString imageCacheKey(std::int64_t id, std::optional<double> maxDimension)
{
    if (!maxDimension) return QString::number(id) + QStringLiteral("-full");
    return QString::number(id) + QStringLiteral("-thumb-") +
           QString::number(std::int64_t(std::trunc(*maxDimension)));
}

QString fileThumbnailCacheKey(std::int64_t id, int maxPixel)
{
    return QString::number(id) + QStringLiteral("-file-thumb-") + QString::number(maxPixel);
}

QString thumbnailPathCacheKey(const QString& thumbPath)
{
    return QStringLiteral("thumbpath-") + thumbPath + QStringLiteral("-") + QString::number(thumbnailPixel);
}

QString cardImageCacheKey(std::int64_t id)
{
    return QStringLiteral("card-image-") + QString::number(id);
}

QString displayImageCacheKey(std::int64_t id, int maxPixel)
{
    return QString::number(id) + QStringLiteral("-display-") + QString::number(maxPixel);
}

QString fullDecodedCacheKey(std::int64_t id)
{
    return QString::number(id) + QStringLiteral("-full-decoded");
}

QString animatedVerdictCacheKey(std::int64_t id)
{
    return QString::number(id) + QStringLiteral("-animated");
}

QString singleImageFileVerdictCacheKey(std::int64_t id)
{
    return QString::number(id);
}

std::optional<QByteArray> pngData(const std::vector<Representation>& reps)
{
    if (const Representation* png = firstOfType(reps, UTI::png)) return png->data;
    for (const Representation& rep : reps) {
        const std::optional<QImage> image = ImageDownsampler::fullResolutionDecode(rep.data);
        if (!image) continue;
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(*image)) return std::nullopt;
        return encoded;
    }
    return std::nullopt;
}

std::optional<QByteArray> animationCandidate(const SecurityScopedFileAccess& access,
                                             const std::vector<Representation>& reps, qint64 maxBytes)
{
    if (const Representation* gif = firstOfType(reps, UTI::gif)) return gif->data;
    if (const Representation* png = firstOfType(reps, UTI::png)) return png->data;
    const std::vector<QString> paths = FileURLPathDecoder::paths(reps);
    if (paths.size() != 1) return std::nullopt;
    static const std::array<QString, 3> animatedExtensions{QStringLiteral("gif"), QStringLiteral("png"),
                                                           QStringLiteral("apng")};
    if (std::ranges::find(animatedExtensions, extensionOf(paths.front()).toLower()) ==
        animatedExtensions.end())
        return std::nullopt;
    // The size is checked on the opened file before a byte is read, and only a regular file is read:
    // a huge file is never loaded just to be refused, and a FIFO or device never blocks the read.
    return access.withAccess(paths, [&](const std::vector<SecurityScopedFileAccess::Access>& accesses) {
        const QUrl url = accesses.empty() ? QUrl::fromLocalFile(paths.front()) : accesses.front().url;
        return RegularFile::read(url.toLocalFile(), maxBytes);
    });
}

bool isAnimated(const QByteArray& data, qint64 maxBytes)
{
    if (data.isEmpty() || data.size() > maxBytes) return false;
    return BoundedImageDecoder::hasSeveralFrames(data);
}

} // namespace tulvo::ClipImages
