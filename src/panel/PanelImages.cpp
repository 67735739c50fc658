#include "panel/PanelImages.h"

#include "core/BackgroundExecutor.h"
#include "core/FileURLPathDecoder.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "core/RegularFile.h"
#include "core/SearchQuery.h"
#include "files/ImageDownsampler.h"
#include "media/ImagePreviewDerivativeCache.h"
#include "panel/ClipImages.h"
#include "panel/HistoryList.h"
#include "system/SecurityScopedFileAccess.h"

#include <QUrl>

#include <utility>

namespace tulvo {

ImageLoader::ImageLoader(std::shared_ptr<ClipStore> store,
                         std::shared_ptr<const SecurityScopedFileAccess> fileAccess,
                         std::shared_ptr<ImageCaches> caches,
                         std::shared_ptr<const ImagePreviewDerivativeCache> derivatives)
    : m_store(std::move(store)), m_fileAccess(std::move(fileAccess)), m_caches(std::move(caches)),
      m_derivatives(std::move(derivatives))
{
}

std::optional<std::vector<Representation>> ImageLoader::representations(std::int64_t id) const
{
    auto reps = m_store->representations(id);
    if (!reps) return std::nullopt;
    return std::move(*reps);
}

std::optional<QImage> ImageLoader::thumbnailImage(const ClipItem& clip) const
{
    if (clip.thumbPath) {
        const QString key = ClipImages::thumbnailPathCacheKey(*clip.thumbPath);
        if (auto hit = m_caches->thumbnailCache.object(key)) return hit;
        if (const auto data = RegularFile::read(*clip.thumbPath, ClipImages::thumbnailFileMaxBytes)) {
            if (auto image = ImageDownsampler::downsample(*data, ClipImages::thumbnailPixel)) {
                m_caches->thumbnailCache.insert(key, image->image, ClipImages::imageCost(image->image));
                return std::move(image->image);
            }
        }
    }
    switch (clip.kind) {
    case ClipKind::fileURL: return fileThumbnail(clip.id, ClipImages::thumbnailPixel);
    case ClipKind::image: return loadImage(clip.id, ClipImages::thumbnailPixel);
    default: return std::nullopt;
    }
}

std::optional<QImage> ImageLoader::loadImage(std::int64_t id, std::optional<double> maxDimension) const
{
    const QString key = ClipImages::imageCacheKey(id, maxDimension);
    BoundedCache<QImage>& cache = maxDimension ? m_caches->thumbnailCache : m_caches->fullImageCache;
    if (auto hit = cache.object(key)) return hit;
    const auto reps = representations(id);
    if (!reps) return std::nullopt;
    const auto data = ClipImages::bestImageData(*reps);
    if (!data) return std::nullopt;
    // A bounded image is decoded at its size (scaled decoding), never at full size first.
    std::optional<QImage> image;
    if (maxDimension) {
        if (auto small = ImageDownsampler::downsample(*data, int(*maxDimension)))
            image = std::move(small->image);
    } else {
        image = ImageDownsampler::fullResolutionDecode(*data);
    }
    if (!image) return std::nullopt;
    cache.insert(key, *image, ClipImages::imageCost(*image));
    return image;
}

std::optional<QImage> ImageLoader::fileThumbnail(std::int64_t id, int maxPixel) const
{
    const QString key = ClipImages::fileThumbnailCacheKey(id, maxPixel);
    if (auto hit = m_caches->thumbnailCache.object(key)) return hit;
    const auto reps = representations(id);
    if (!reps) return std::nullopt;
    const auto path = ClipImages::singleImageFilePath(*reps);
    if (!path) return std::nullopt;
    auto image = ImageDownsampler::downsample(*m_fileAccess, QUrl::fromLocalFile(*path), maxPixel);
    if (!image) return std::nullopt;
    m_caches->thumbnailCache.insert(key, image->image, ClipImages::imageCost(image->image));
    return std::move(image->image);
}

bool ImageLoader::fileClipShowsAsSingleImage(std::int64_t id) const
{
    const QString key = ClipImages::singleImageFileVerdictCacheKey(id);
    if (auto verdict = m_caches->singleImageFileVerdictCache.object(key)) return *verdict;
    const auto reps = representations(id);
    if (!reps) return false;
    const bool verdict = ClipImages::isSingleImageFileClip(*reps);
    m_caches->singleImageFileVerdictCache.insert(key, verdict);
    return verdict;
}

CardImagePreview ImageLoader::cardImagePreview(const ClipItem& clip) const
{
    if (clip.kind != ClipKind::image) return {};
    const QString key = ClipImages::cardImageCacheKey(clip.id);
    if (auto hit = m_caches->thumbnailCache.object(key))
        return {std::move(hit), m_caches->cardImagePixelSizeCache.object(key)};
    const auto reps = representations(clip.id);
    if (!reps) return {};
    const auto data = ClipImages::bestImageData(*reps);
    if (!data) return {};
    auto decoded = ImageDownsampler::downsample(*data, ClipImages::cardImagePixel);
    if (!decoded) return {};
    // The header's pixel size, when it tells one.
    const std::optional<QSizeF> pixelSize = ImageDownsampler::naturalPixelSize(*data);
    if (pixelSize) m_caches->cardImagePixelSizeCache.insert(key, *pixelSize);
    QImage image = std::move(decoded->image);
    m_caches->thumbnailCache.insert(key, image, ClipImages::imageCost(image));
    return {std::move(image), pixelSize};
}

std::optional<QString> ImageLoader::cardFilePath(const ClipItem& clip) const
{
    if (clip.kind != ClipKind::fileURL) return std::nullopt;
    const auto reps = representations(clip.id);
    if (!reps) return std::nullopt;
    const std::vector<QString> paths = FileURLPathDecoder::paths(*reps);
    if (paths.empty()) return std::nullopt;
    return paths.front();
}

std::optional<SizedImage> ImageLoader::sizedDisplayImage(const ClipItem& clip, int maxPixel) const
{
    const QString key = ClipImages::displayImageCacheKey(clip.id, maxPixel);
    const auto remembered = [&](QImage image, QSizeF natural) {
        m_caches->displayImageCache.insert(key, image, ClipImages::imageCost(image));
        m_caches->displayNaturalSizeCache.insert(key, natural);
        return SizedImage{std::move(image), natural};
    };
    if (auto hit = m_caches->displayImageCache.object(key)) {
        const QSizeF natural = m_caches->displayNaturalSizeCache.object(key).value_or(QSizeF(hit->size()));
        return SizedImage{std::move(*hit), natural};
    }
    const bool usesDerivative = m_derivatives && clip.kind == ClipKind::image &&
                                maxPixel <= ImagePreviewDerivativeCache::maxPixel &&
                                ImagePreviewDerivativeCache::fileStem(clip.contentHash).has_value();
    if (usesDerivative) {
        if (auto derivative = m_derivatives->load(clip.contentHash))
            return remembered(ClipImages::downscale(derivative->image, maxPixel), derivative->naturalSize);
    }
    const auto reps = representations(clip.id);
    if (!reps) return std::nullopt;
    if (usesDerivative && !ClipImages::isSingleImageFileClip(*reps)) {
        if (const auto data = ClipImages::bestImageData(*reps)) {
            if (auto reduced = ImageDownsampler::downsample(*data, ImagePreviewDerivativeCache::maxPixel)) {
                m_derivatives->store(reduced->image, reduced->naturalSize, clip.contentHash);
                return remembered(ClipImages::downscale(reduced->image, maxPixel), reduced->naturalSize);
            }
        }
    }
    // No disk cache for the rest: every miss decodes the source, bounded by the requested size.
    auto image = ClipImages::decodedImage(*m_fileAccess, *reps, maxPixel);
    if (!image) return std::nullopt;
    const QSizeF natural = naturalPixelSize(*reps).value_or(QSizeF(image->size()));
    return remembered(std::move(*image), natural);
}

int ImageLoader::warmPreviewDerivatives(int limit) const
{
    if (!m_derivatives || limit <= 0) return 0;
    const auto page =
        m_store->page(SearchQuery::empty(), std::nullopt, false, HistoryList::kPageSize, std::nullopt);
    if (!page) return 0;
    int seen = 0;
    int written = 0;
    for (const ClipItem& clip : page->items) {
        if (clip.kind != ClipKind::image) continue;
        if (seen++ >= limit) break;
        if (!ImagePreviewDerivativeCache::fileStem(clip.contentHash) ||
            m_derivatives->contains(clip.contentHash))
            continue;
        const auto reps = representations(clip.id);
        if (!reps || ClipImages::isSingleImageFileClip(*reps)) continue;
        const auto data = ClipImages::bestImageData(*reps);
        if (!data) continue;
        const auto reduced = ImageDownsampler::downsample(*data, ImagePreviewDerivativeCache::maxPixel);
        if (!reduced) continue;
        m_derivatives->store(reduced->image, reduced->naturalSize, clip.contentHash);
        ++written;
    }
    return written;
}

void ImageLoader::pruneStaleDerivatives(double maxAge, TimePoint now) const
{
    if (m_derivatives) m_derivatives->pruneStale(maxAge, now);
}

std::optional<QSizeF> ImageLoader::imageNaturalPixelSize(const ClipItem& clip) const
{
    if (m_derivatives && clip.kind == ClipKind::image)
        if (auto known = m_derivatives->naturalPixelSize(clip.contentHash)) return known;
    const auto reps = representations(clip.id);
    if (!reps) return std::nullopt;
    return naturalPixelSize(*reps);
}

std::optional<QSizeF> ImageLoader::naturalPixelSize(const std::vector<Representation>& reps) const
{
    if (const auto path = ClipImages::singleImageFilePath(reps))
        return ImageDownsampler::naturalPixelSize(*m_fileAccess, QUrl::fromLocalFile(*path));
    const auto data = ClipImages::bestImageData(reps);
    if (!data) return std::nullopt;
    return ImageDownsampler::naturalPixelSize(*data);
}

std::optional<SizedImage> ImageLoader::previewPlaceholderImage(const ClipItem& clip) const
{
    const std::optional<QSizeF> natural = imageNaturalPixelSize(clip);
    std::optional<QImage> image;
    if (clip.thumbPath) image = ClipImages::decodedImage(*clip.thumbPath);
    if (!image) image = thumbnailImage(clip);
    if (!image) return std::nullopt;
    if (natural && natural->width() >= 1 && natural->height() >= 1)
        return SizedImage{std::move(*image), *natural, true};
    const QSizeF own = image->size();
    return SizedImage{std::move(*image), own, true};
}

std::optional<QImage> ImageLoader::fullResolutionImage(std::int64_t id) const
{
    const QString key = ClipImages::fullDecodedCacheKey(id);
    if (auto hit = m_caches->fullImageCache.object(key)) return hit;
    const auto reps = representations(id);
    if (!reps) return std::nullopt;
    auto image = ClipImages::fullDecodedImage(*m_fileAccess, *reps);
    if (!image) return std::nullopt;
    m_caches->fullImageCache.insert(key, *image, ClipImages::imageCost(*image));
    return image;
}

std::optional<QByteArray> ImageLoader::animatedImageData(std::int64_t id) const
{
    const QString key = ClipImages::animatedVerdictCacheKey(id);
    if (m_caches->animatedVerdictCache.object(key) == false) return std::nullopt;
    const auto reps = representations(id);
    if (!reps) return std::nullopt;
    std::optional<QByteArray> data = ClipImages::animationCandidate(*m_fileAccess, *reps);
    if (data && ClipImages::isAnimated(*data)) {
        m_caches->animatedVerdictCache.insert(key, true);
        return data;
    }
    m_caches->animatedVerdictCache.insert(key, false);
    return std::nullopt;
}

PanelImages::PanelImages(PanelImageServices services, const Lifetime& lifetime)
    : m_caches(std::make_shared<ImageCaches>()),
      m_loader(std::make_shared<const ImageLoader>(std::move(services.store),
                                                   services.fileAccess
                                                       ? std::move(services.fileAccess)
                                                       : std::make_shared<const SecurityScopedFileAccess>(),
                                                   m_caches, std::move(services.derivatives))),
      m_mainQueue(std::move(services.mainQueue)), m_executor(std::move(services.executor)),
      m_lifetime(lifetime)
{
}

template <typename Result>
void PanelImages::run(std::function<Result(const ImageLoader&)> work, Done<Result> done)
{
    // The loader holds everything the work needs, so only the hop back is tied to the owner.
    auto deliver = m_lifetime.bind(std::move(done));
    m_executor->post([loader = m_loader, mainQueue = m_mainQueue, work = std::move(work),
                      deliver = std::move(deliver)]() mutable {
        auto result = std::make_shared<Result>(work(*loader));
        mainQueue->async([deliver = std::move(deliver), result]() mutable { deliver(std::move(*result)); });
    });
}

std::optional<QImage> PanelImages::cachedThumbnailImage(const ClipItem& clip) const
{
    if (clip.thumbPath)
        if (auto hit = m_caches->thumbnailCache.object(ClipImages::thumbnailPathCacheKey(*clip.thumbPath)))
            return hit;
    switch (clip.kind) {
    case ClipKind::fileURL:
        return m_caches->thumbnailCache.object(
            ClipImages::fileThumbnailCacheKey(clip.id, ClipImages::thumbnailPixel));
    case ClipKind::image:
        return m_caches->thumbnailCache.object(
            ClipImages::imageCacheKey(clip.id, ClipImages::thumbnailPixel));
    default: return std::nullopt;
    }
}

std::optional<bool> PanelImages::cachedFileClipShowsAsSingleImage(std::int64_t id) const
{
    return m_caches->singleImageFileVerdictCache.object(ClipImages::singleImageFileVerdictCacheKey(id));
}

std::optional<QImage> PanelImages::cachedDisplayImage(const ClipItem& clip, int maxPixel) const
{
    return m_caches->displayImageCache.object(ClipImages::displayImageCacheKey(clip.id, maxPixel));
}

void PanelImages::thumbnailImage(const ClipItem& clip, Done<std::optional<QImage>> done)
{
    run<std::optional<QImage>>([clip](const ImageLoader& loader) { return loader.thumbnailImage(clip); },
                               std::move(done));
}

void PanelImages::fileClipShowsAsSingleImage(std::int64_t id, Done<bool> done)
{
    run<bool>([id](const ImageLoader& loader) { return loader.fileClipShowsAsSingleImage(id); },
              std::move(done));
}

void PanelImages::cardImagePreview(const ClipItem& clip, Done<CardImagePreview> done)
{
    run<CardImagePreview>([clip](const ImageLoader& loader) { return loader.cardImagePreview(clip); },
                          std::move(done));
}

void PanelImages::cardFilePath(const ClipItem& clip, Done<std::optional<QString>> done)
{
    run<std::optional<QString>>([clip](const ImageLoader& loader) { return loader.cardFilePath(clip); },
                                std::move(done));
}

void PanelImages::sizedDisplayImage(const ClipItem& clip, int maxPixel, Done<std::optional<SizedImage>> done)
{
    run<std::optional<SizedImage>>(
        [clip, maxPixel](const ImageLoader& loader) { return loader.sizedDisplayImage(clip, maxPixel); },
        std::move(done));
}

void PanelImages::warmPreviewDerivatives(int limit)
{
    m_executor->post([loader = m_loader, limit] { loader->warmPreviewDerivatives(limit); });
}

void PanelImages::pruneStaleDerivatives(TimePoint now)
{
    m_executor->post([loader = m_loader, now] {
        loader->pruneStaleDerivatives(ImagePreviewDerivativeCache::maxAgeSeconds, now);
    });
}

void PanelImages::previewPlaceholderImage(const ClipItem& clip, Done<std::optional<SizedImage>> done)
{
    run<std::optional<SizedImage>>(
        [clip](const ImageLoader& loader) { return loader.previewPlaceholderImage(clip); }, std::move(done));
}

void PanelImages::fullResolutionImage(std::int64_t id, Done<std::optional<QImage>> done)
{
    run<std::optional<QImage>>([id](const ImageLoader& loader) { return loader.fullResolutionImage(id); },
                               std::move(done));
}

void PanelImages::animatedImageData(std::int64_t id, Done<std::optional<QByteArray>> done)
{
    run<std::optional<QByteArray>>([id](const ImageLoader& loader) { return loader.animatedImageData(id); },
                                   std::move(done));
}

} // namespace tulvo
