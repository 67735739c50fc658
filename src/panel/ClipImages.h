#pragma once

// The image side of a clip, as pure functions over its representations: which one holds the best
// image, which file extension suits it, whether a file clip is one image file, how an image is
// decoded (always through the bounded decoder: scaled decoding, allocation limit, regular files
// only), scaled down and encoded as PNG, and how the panel's image caches key and cost it.
// Stateless; every function may run on any thread.

#include "core/ClipItem.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

class SecurityScopedFileAccess;

namespace ClipImages {

// Thumbnails of rows and tiles, in pixels on the longer side.
inline constexpr int thumbnailPixel = 120;
// Images of the bar-mode cards.
inline constexpr int cardImagePixel = 640;
// A single image file that the bitmap readers cannot decode is drawn at most this large.
inline constexpr int fullRasterizePixel = 4096;
// Animated images above this size are not shown as animations.
inline constexpr qint64 animatedImageMaxBytes = 80'000'000;
// A stored thumbnail file larger than this is not read.
inline constexpr qint64 thumbnailFileMaxBytes = 32 * 1024 * 1024;

// The data of the best image representation: png, then tiff, jpeg, gif, the generic image type;
// failing those the first representation of any image type.
std::optional<QByteArray> bestImageData(const std::vector<Representation>& reps);
// "png", "tiff", "jpeg" or "gif" by the types present, "png" when none of them is.
QString imageFileExtension(const std::vector<Representation>& reps);
// The one file path of a clip of exactly one file whose extension names an image type.
std::optional<QString> singleImageFilePath(const std::vector<Representation>& reps);
bool isSingleImageFileClip(const std::vector<Representation>& reps);

// The regular file at `path` decoded at full size, or none.
std::optional<QImage> decodedImage(const QString& path);
// The clip's image at most maxPixel on its longer side: a single image file from the file (drawn by
// the document renderer when no bitmap reader takes it), otherwise the best image data.
std::optional<QImage> decodedImage(const SecurityScopedFileAccess& access,
                                   const std::vector<Representation>& reps, int maxPixel);
// The clip's image at full resolution (a single image file the bitmap readers refuse is drawn at
// fullRasterizePixel).
std::optional<QImage> fullDecodedImage(const SecurityScopedFileAccess& access,
                                       const std::vector<Representation>& reps);

// The same image when neither side exceeds maxDimension; otherwise scaled so that the longer side
// is maxDimension, keeping the aspect ratio.
QImage downscale(const QImage& image, double maxDimension);
// Bytes the decoded image holds: 4 per pixel, at least 1.
std::int64_t imageCost(const QImage& image);

// Cache keys. Ids and sizes appear as decimal whole numbers.
QString imageCacheKey(std::int64_t id, std::optional<double> maxDimension); // "42-thumb-120", "42-full"
QString fileThumbnailCacheKey(std::int64_t id, int maxPixel);               // "42-file-thumb-120"
QString thumbnailPathCacheKey(const QString& thumbPath);                    // "thumbpath-<path>-120"
QString cardImageCacheKey(std::int64_t id);                                 // "card-image-42"
QString displayImageCacheKey(std::int64_t id, int maxPixel);                // "42-display-1024"
QString fullDecodedCacheKey(std::int64_t id);                               // "42-full-decoded"
QString animatedVerdictCacheKey(std::int64_t id);                           // "42-animated"
QString singleImageFileVerdictCacheKey(std::int64_t id);                    // "42"

// PNG bytes for the clip: its png data as it is, otherwise the first representation that decodes,
// encoded as PNG (none when that encoding fails; later representations are not tried).
std::optional<QByteArray> pngData(const std::vector<Representation>& reps);

// The data of an animated image among the representations: the first gif, else the first png, else
// the one gif, png or apng file of a clip of exactly one file. Files are read only when they are
// regular files no larger than the bound (the size is checked before anything is read).
std::optional<QByteArray> animationCandidate(const SecurityScopedFileAccess& access,
                                             const std::vector<Representation>& reps,
                                             qint64 maxBytes = animatedImageMaxBytes);
// Whether the data holds an animation: not empty, within the bound, and at least two frames.
bool isAnimated(const QByteArray& data, qint64 maxBytes = animatedImageMaxBytes);

} // namespace ClipImages

} // namespace tulvo
