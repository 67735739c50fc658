#pragma once

// Thumbnails of files for the file-paths preview, the bar-mode clip cards and pinned file windows:
// a picture of the content where one can be made (images, PDF documents, videos), otherwise an icon
// of the file's type. A small in-memory cache keeps recent thumbnails by path, modification time,
// size and requested size; the application keeps one cache.
//
// Every function may run on any thread at once with the others; the cache is guarded by its own lock,
// which is never held while a thumbnail is made.

#include <QImage>
#include <QMimeType>
#include <QString>

#include <QCache>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tulvo {

class SecurityScopedFileAccess;

namespace QuickLookThumbnail {

struct Result {
    QImage image;
    // The image is only the icon of the file's type, not a picture of its content.
    bool isFileIcon = false;
};

// How many thumbnails the cache keeps.
inline constexpr int cacheCapacity = 48;
// The largest thumbnail made, in pixels on the longer side, whatever is asked for.
inline constexpr int maxThumbnailPixel = 4096;

// A fresh thumbnail, never nothing: at worst the file's icon. The size asked for is maxPixel x maxPixel
// points at max(scale, 1) pixels per point. The file is read through `access`.
Result generateDetailed(const SecurityScopedFileAccess& access, const QString& path, double maxPixel,
                        double scale);
QImage generate(const SecurityScopedFileAccess& access, const QString& path, double maxPixel, double scale);

// The icon of the file type of `path` (a folder's for a folder), side x side pixels.
QImage fileIcon(const QString& path, int side);
// The file's type, from its name and first bytes; the bytes are read only from a regular file, by
// the name alone otherwise.
QMimeType contentType(const QString& path);
// The pixel size asked of the generator for maxPixel points at `scale`.
int pixelSize(double maxPixel, double scale);

} // namespace QuickLookThumbnail

// A thumbnail cache over a generator. The application makes one over QuickLookThumbnail::
// generateDetailed and hands it to whoever shows file thumbnails; tests give their own generator.
class QuickLookThumbnailCache {
public:
    using Generator =
        std::function<QuickLookThumbnail::Result(const QString& path, double maxPixel, double scale)>;

    explicit QuickLookThumbnailCache(Generator generator, int capacity = QuickLookThumbnail::cacheCapacity);
    // Over QuickLookThumbnail::generateDetailed, reading the files through `access`.
    explicit QuickLookThumbnailCache(std::shared_ptr<const SecurityScopedFileAccess> access,
                                     int capacity = QuickLookThumbnail::cacheCapacity);

    QuickLookThumbnailCache(const QuickLookThumbnailCache&) = delete;
    QuickLookThumbnailCache& operator=(const QuickLookThumbnailCache&) = delete;

    // The cached thumbnail of the file as it is now, made on a miss; nothing when the file's
    // modification time cannot be read (the generator is then not asked).
    std::optional<QuickLookThumbnail::Result> cachedDetailed(const QString& path, double maxPixel,
                                                             double scale);

    // The key of a request: the same for the same file state, and for sizes and scales that truncate
    // to the same whole numbers.
    static QString key(const QString& path, std::int64_t modifiedMilliseconds, std::int64_t size,
                       double maxPixel, double scale);

    int count() const;

private:
    const Generator m_generator;
    mutable std::mutex m_lock; // guards m_cache
    QCache<QString, QuickLookThumbnail::Result> m_cache;
};

} // namespace tulvo
