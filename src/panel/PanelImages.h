#pragma once

// Every image the panel shows for a clip: row and tile thumbnails, bar-mode card images, the
// preview's display image and its placeholder, the full-resolution image, animated image data, and
// whether a file clip is one image file. Results are kept in six bounded caches (see ImageCaches);
// the two large ones are emptied under memory pressure and when the panel is dismissed.
//
// Threads. The cache-only lookups are synchronous and meant for the main thread. Every other
// operation runs its store call, file reads and decoding on the background executor (ImageLoader)
// and hands its result to `done` on the main thread, tied to the owner's lifetime; it never writes
// the panel's state, so the caller decides what to do with the answer. A caller that shows one
// image at a time (the preview) wraps its completions in a LatestRequest so that a slow earlier
// answer never replaces a newer one. Two requests for the same key may both decode; the later
// store wins.

#include "core/ClipItem.h"
#include "core/ClipStore.h"
#include "panel/BoundedCache.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class BackgroundExecutor;
class ImagePreviewDerivativeCache;
class Lifetime;
class MainQueue;
class SecurityScopedFileAccess;

// The panel's image caches, with their limits. Keys: see ClipImages.
struct ImageCaches {
    static constexpr std::int64_t thumbnailCostLimit = 33'554'432; // 32 MiB
    static constexpr std::int64_t displayCountLimit = 24;
    static constexpr std::int64_t displayCostLimit = 67'108'864; // 64 MiB
    static constexpr std::int64_t fullCountLimit = 8;
    static constexpr std::int64_t fullCostLimit = 104'857'600; // 100 MiB
    static constexpr std::int64_t singleImageFileVerdictCountLimit = 2048;
    static constexpr std::int64_t animatedVerdictCountLimit = 1024;

    // Thumbnails by thumbnail file, clip and size, and the card images.
    BoundedCache<QImage> thumbnailCache{0, thumbnailCostLimit};
    // The pixel size of a card image's source, under the card image's key.
    BoundedCache<QSizeF> cardImagePixelSizeCache{0, 0};
    BoundedCache<QImage> displayImageCache{displayCountLimit, displayCostLimit};
    // The natural pixel size of a display image's source, under the display image's key.
    BoundedCache<QSizeF> displayNaturalSizeCache{displayCountLimit * 4, 0};
    BoundedCache<QImage> fullImageCache{fullCountLimit, fullCostLimit};
    BoundedCache<bool> singleImageFileVerdictCache{singleImageFileVerdictCountLimit, 0};
    BoundedCache<bool> animatedVerdictCache{animatedVerdictCountLimit, 0};

    // What memory pressure and the panel's dismissal drop: the two caches of large images.
    void releaseLargeImages()
    {
        fullImageCache.clear();
        displayImageCache.clear();
    }
};

// A card image and the pixel size of its source; either may be absent.
struct CardImagePreview {
    std::optional<QImage> image;
    std::optional<QSizeF> pixelSize;
};

// An image and the size it lays out at (the source's natural size for a placeholder).
struct SizedImage {
    QImage image;
    QSizeF size;
    // A stand-in (the thumbnail) shown while the display image is made.
    bool placeholder = false;
};

// The blocking work behind PanelImages, one call per operation; runs on any thread. Failures of the
// store, unreadable files and undecodable data give no result and cache nothing (except the
// animated verdict of data that was read).
class ImageLoader {
public:
    // `derivatives` may be null: display images are then always decoded from the clip.
    ImageLoader(std::shared_ptr<ClipStore> store, std::shared_ptr<const SecurityScopedFileAccess> fileAccess,
                std::shared_ptr<ImageCaches> caches,
                std::shared_ptr<const ImagePreviewDerivativeCache> derivatives = nullptr);

    std::optional<QImage> thumbnailImage(const ClipItem& clip) const;
    bool fileClipShowsAsSingleImage(std::int64_t id) const;
    CardImagePreview cardImagePreview(const ClipItem& clip) const;
    std::optional<QString> cardFilePath(const ClipItem& clip) const;
    // The display image with the natural pixel size of its source (the size the preview lays out
    // and zooms against). An image clip asked at most derivativeMaxPixel large is read from the
    // derivative cache when it holds the clip; otherwise its image is reduced to that size, written
    // there, and returned (scaled down further for a smaller limit). A clip of one image file gets
    // no derivative.
    std::optional<SizedImage> sizedDisplayImage(const ClipItem& clip, int maxPixel) const;
    std::optional<QSizeF> imageNaturalPixelSize(const ClipItem& clip) const;
    // Writes the missing derivatives of the first `limit` image clips of the newest page and answers
    // how many it wrote. Clips already in the cache, single image files and store errors are skipped
    // (and still count against the limit).
    int warmPreviewDerivatives(int limit) const;
    // Removes derivatives last written more than `maxAge` seconds before `now`.
    void pruneStaleDerivatives(double maxAge, TimePoint now) const;
    std::optional<SizedImage> previewPlaceholderImage(const ClipItem& clip) const;
    std::optional<QImage> fullResolutionImage(std::int64_t id) const;
    std::optional<QByteArray> animatedImageData(std::int64_t id) const;

    std::optional<QImage> loadImage(std::int64_t id, std::optional<double> maxDimension) const;
    std::optional<QImage> fileThumbnail(std::int64_t id, int maxPixel) const;

private:
    std::optional<std::vector<Representation>> representations(std::int64_t id) const;
    // Read from the header of the single image file or of the best image data, without decoding.
    std::optional<QSizeF> naturalPixelSize(const std::vector<Representation>& reps) const;

    std::shared_ptr<ClipStore> m_store;
    std::shared_ptr<const SecurityScopedFileAccess> m_fileAccess;
    std::shared_ptr<ImageCaches> m_caches;
    std::shared_ptr<const ImagePreviewDerivativeCache> m_derivatives;
};

struct PanelImageServices {
    std::shared_ptr<ClipStore> store;
    std::shared_ptr<const SecurityScopedFileAccess> fileAccess;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
    // The display-size derivatives on disk; none: no disk cache.
    std::shared_ptr<const ImagePreviewDerivativeCache> derivatives = nullptr;
};

class PanelImages {
public:
    template <typename T> using Done = std::function<void(T)>;

    // `lifetime` is the owner's; no answer is handed over after it has ended.
    PanelImages(PanelImageServices services, const Lifetime& lifetime);
    PanelImages(const PanelImages&) = delete;
    PanelImages& operator=(const PanelImages&) = delete;

    ImageCaches& caches() { return *m_caches; }
    const ImageLoader& loader() const { return *m_loader; }

    // Cache only, main thread.
    std::optional<QImage> cachedThumbnailImage(const ClipItem& clip) const;
    std::optional<bool> cachedFileClipShowsAsSingleImage(std::int64_t id) const;
    std::optional<QImage> cachedDisplayImage(const ClipItem& clip, int maxPixel) const;

    void thumbnailImage(const ClipItem& clip, Done<std::optional<QImage>> done);
    void fileClipShowsAsSingleImage(std::int64_t id, Done<bool> done);
    void cardImagePreview(const ClipItem& clip, Done<CardImagePreview> done);
    void cardFilePath(const ClipItem& clip, Done<std::optional<QString>> done);
    void sizedDisplayImage(const ClipItem& clip, int maxPixel, Done<std::optional<SizedImage>> done);
    void previewPlaceholderImage(const ClipItem& clip, Done<std::optional<SizedImage>> done);
    void fullResolutionImage(std::int64_t id, Done<std::optional<QImage>> done);
    void animatedImageData(std::int64_t id, Done<std::optional<QByteArray>> done);

    // Starts (does not await) writing the missing derivatives of the newest `limit` image clips,
    // in the background; nothing without a derivative cache.
    void warmPreviewDerivatives(int limit);
    // Starts removing derivatives older than the cache's maximum age (30 days) before `now`.
    void pruneStaleDerivatives(TimePoint now);

    // Empties the full-resolution and display caches; thumbnails and verdicts stay.
    void releaseLargeImages() { m_caches->releaseLargeImages(); }

private:
    // Runs `work` on the executor and hands its result to `done` on the main thread.
    template <typename Result> void run(std::function<Result(const ImageLoader&)> work, Done<Result> done);

    std::shared_ptr<ImageCaches> m_caches;
    std::shared_ptr<const ImageLoader> m_loader;
    std::shared_ptr<MainQueue> m_mainQueue;
    std::shared_ptr<BackgroundExecutor> m_executor;
    const Lifetime& m_lifetime;
};

// Hands over only the answer of the newest request: each wrap() outdates the completions wrapped
// before it, so a slow earlier answer arriving after a newer request is dropped. Main thread only.
class LatestRequest {
public:
    template <typename T> std::function<void(T)> wrap(std::function<void(T)> done)
    {
        const int generation = ++*m_generation;
        return [current = m_generation, generation, done = std::move(done)](T value) {
            if (*current == generation && done) done(std::move(value));
        };
    }
    // Outdates every wrapped completion.
    void cancel() { ++*m_generation; }
    int generation() const { return *m_generation; }

private:
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
};

} // namespace tulvo
