#include "quicklook/QuickLookThumbnail.h"

#include "core/RegularFile.h"
#include "files/ImageDownsampler.h"
#include "media/BoundedImageDecoder.h"
#include "media/ThumbnailMaker.h"
#include "media/VideoThumbnailMaker.h"
#include "system/SecurityScopedFileAccess.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tulvo::quicklook_thumbnail_detail {

std::int64_t truncated(double value)
{
    if (!std::isfinite(value)) return 0;
    const double clamped = std::clamp(value, double(std::numeric_limits<std::int32_t>::min()),
                                      double(std::numeric_limits<std::int32_t>::max()));
    return static_cast<std::int64_t>(std::trunc(clamped));
}

std::optional<QImage> contentThumbnail(const SecurityScopedFileAccess& access, const QUrl& url, int pixel)
{
    if (!url.isLocalFile()) return std::nullopt;
    const QString path = url.toLocalFile();
    if (!RegularFile::isRegular(path)) return std::nullopt;
    const QMimeType type = QuickLookThumbnail::contentType(path);
    if (type.inherits(QStringLiteral("application/pdf"))) {
        if (auto page = ImageDownsampler::rasterizeAppKitImage(access, url, pixel))
            return std::move(page->image);
        return std::nullopt;
    }
    if (type.name().startsWith(u"video/")) {
        if (std::optional<QByteArray> png = VideoThumbnailMaker::firstFramePNG(path, pixel)) {
            ImageDecodeLimits limits;
            limits.maxPixel = pixel;
            if (auto frame = BoundedImageDecoder::decode(*png, limits)) return std::move(frame->image);
        }
        return std::nullopt;
    }
    // Anything the image readers understand, whatever its name says.
    if (auto image = ImageDownsampler::downsample(access, url, pixel)) return std::move(image->image);
    return std::nullopt;
}

} // namespace tulvo::quicklook_thumbnail_detail

namespace tulvo::QuickLookThumbnail {

namespace detail = quicklook_thumbnail_detail;

QMimeType contentType(const QString& path)
{
    QMimeDatabase types;
    std::optional<RegularFile::Descriptor> descriptor = RegularFile::open(path);
    if (!descriptor) return types.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    QFile file;
    if (!file.open(descriptor->fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        return types.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    }
    return types.mimeTypeForFileNameAndData(path, &file);
}

int pixelSize(double maxPixel, double scale)
{
    const double pixels =
        (std::isfinite(maxPixel) ? maxPixel : 0) * std::max(std::isfinite(scale) ? scale : 1, 1.0);
    return int(std::clamp(std::lround(pixels), 1L, long(maxThumbnailPixel)));
}

QImage fileIcon(const QString& path, int side)
{
    side = std::clamp(side, 16, maxThumbnailPixel);
    QImage icon(side, side, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    const double unit = side / 16.0;
    const QFileInfo info(path);
    if (info.isDir()) {
        QPainterPath folder;
        folder.moveTo(1 * unit, 3 * unit);
        folder.lineTo(6 * unit, 3 * unit);
        folder.lineTo(7.5 * unit, 4.5 * unit);
        folder.lineTo(15 * unit, 4.5 * unit);
        folder.lineTo(15 * unit, 13.5 * unit);
        folder.lineTo(1 * unit, 13.5 * unit);
        folder.closeSubpath();
        painter.fillPath(folder, QColor(0x5B, 0x9B, 0xD5));
        return icon;
    }
    // A sheet with a folded corner, labelled with the extension.
    QPainterPath sheet;
    sheet.moveTo(3 * unit, 1 * unit);
    sheet.lineTo(10 * unit, 1 * unit);
    sheet.lineTo(13 * unit, 4 * unit);
    sheet.lineTo(13 * unit, 15 * unit);
    sheet.lineTo(3 * unit, 15 * unit);
    sheet.closeSubpath();
    painter.fillPath(sheet, QColor(0xF4, 0xF4, 0xF4));
    painter.setPen(QPen(QColor(0x9A, 0x9A, 0x9A), std::max(1.0, unit * 0.4)));
    painter.drawPath(sheet);
    painter.drawLine(QPointF(10 * unit, 1 * unit), QPointF(10 * unit, 4 * unit));
    painter.drawLine(QPointF(10 * unit, 4 * unit), QPointF(13 * unit, 4 * unit));
    const QString label = info.suffix().left(4).toUpper();
    if (!label.isEmpty()) {
        QFont font;
        font.setBold(true);
        font.setPixelSize(std::max(1, int(3 * unit)));
        painter.setFont(font);
        painter.setPen(QColor(0x55, 0x55, 0x55));
        painter.drawText(QRectF(3 * unit, 8 * unit, 10 * unit, 5 * unit), Qt::AlignCenter, label);
    }
    return icon;
}

Result generateDetailed(const SecurityScopedFileAccess& access, const QString& path, double maxPixel,
                        double scale)
{
    const int pixel = pixelSize(maxPixel, scale);
    return access.withAccess(
        {path}, [&](const std::vector<SecurityScopedFileAccess::Access>& accesses) -> Result {
            const QUrl url = accesses.empty() ? QUrl::fromLocalFile(path) : accesses.front().url;
            if (std::optional<QImage> picture = detail::contentThumbnail(access, url, pixel)) {
                return Result{std::move(*picture), false};
            }
            return Result{fileIcon(path, pixel), true};
        });
}

QImage generate(const SecurityScopedFileAccess& access, const QString& path, double maxPixel, double scale)
{
    return generateDetailed(access, path, maxPixel, scale).image;
}

} // namespace tulvo::QuickLookThumbnail

namespace tulvo {

QuickLookThumbnailCache::QuickLookThumbnailCache(Generator generator, int capacity)
    : m_generator(std::move(generator)), m_cache(std::max(capacity, 1))
{
}

QuickLookThumbnailCache::QuickLookThumbnailCache(std::shared_ptr<const SecurityScopedFileAccess> access,
                                                 int capacity)
    : QuickLookThumbnailCache(
          [access = std::move(access)](const QString& path, double maxPixel, double scale) {
              return QuickLookThumbnail::generateDetailed(*access, path, maxPixel, scale);
          },
          capacity)
{
}

QString QuickLookThumbnailCache::key(const QString& path, std::int64_t modifiedMilliseconds,
                                     std::int64_t size, double maxPixel, double scale)
{
    return path + u'|' + QString::number(modifiedMilliseconds) + u'|' + QString::number(size) + u'|' +
           QString::number(quicklook_thumbnail_detail::truncated(maxPixel)) + u'|' +
           QString::number(quicklook_thumbnail_detail::truncated(scale));
}

std::optional<QuickLookThumbnail::Result>
QuickLookThumbnailCache::cachedDetailed(const QString& path, double maxPixel, double scale)
{
    if (path.isEmpty()) return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid()) return std::nullopt;
    const QString cacheKey = key(path, modified.toMSecsSinceEpoch(), info.size(), maxPixel, scale);
    {
        std::lock_guard guard(m_lock);
        if (const QuickLookThumbnail::Result* hit = m_cache.object(cacheKey)) return *hit;
    }
    // Made outside the lock; two requests that miss at once both make one, and the later one stays.
    QuickLookThumbnail::Result made = m_generator(path, maxPixel, scale);
    {
        std::lock_guard guard(m_lock);
        m_cache.insert(cacheKey, new QuickLookThumbnail::Result(made));
    }
    return made;
}

int QuickLookThumbnailCache::count() const
{
    std::lock_guard guard(m_lock);
    return int(m_cache.count());
}

} // namespace tulvo
