#pragma once

// Decoding images for display without holding more pixels than the display needs: bounded
// thumbnails that still report the image's full size, full-resolution decodes turned upright, vector
// documents rasterised at a chosen size, and pixel sizes read from the header alone.
//
// Files are read inside security-scoped access to their one path (through the access passed in), and only
// when they are regular files (never a FIFO or device named by another application). Every bitmap decode
// goes through the bounded decoder with `decodeAllocationLimitMB`, so a small file that claims enormous
// dimensions, or a real picture too large to decode whole, is refused instead of exhausting memory.
// Stateless; every function may run on any thread, never the GUI thread.

#include "media/BoundedImageDecoder.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QUrl>

#include <optional>

namespace tulvo {

class SecurityScopedFileAccess;

namespace ImageDownsampler {

// The most memory one decode may allocate, in megabytes.
inline constexpr int decodeAllocationLimitMB = ImageDecodeLimits::defaultAllocationLimitMB;

// A small bitmap and the size the whole image has in display orientation, for layout.
struct DownsampledImage {
    QImage image;
    QSizeF naturalSize;
};

// A bitmap at most max(maxPixel, 1) pixels on its longer side (never enlarged), turned upright.
std::optional<DownsampledImage> downsample(const SecurityScopedFileAccess& access, const QUrl& fileURL,
                                           int maxPixel);
std::optional<DownsampledImage> downsample(const QByteArray& data, int maxPixel);
// The bitmap alone.
std::optional<QImage> downsampledCGImage(const QByteArray& data, int maxPixel);
// The bitmap with the natural size.
std::optional<DownsampledImage> downsampledCGImageWithNaturalSize(const QByteArray& data, int maxPixel);

// The full size of an image whose stored pixels are sourceWidth x sourceHeight, in the orientation
// and aspect of a thumbnail of thumbnailWidth x thumbnailHeight: width and height swap for a turned
// photo. Degenerate sizes answer the thumbnail's own size, at least 1 x 1.
QSizeF orientedNaturalSize(int sourceWidth, int sourceHeight, int thumbnailWidth, int thumbnailHeight);

// The whole image turned upright; its size is its pixel size.
std::optional<QImage> fullResolutionDecode(const QByteArray& data);
std::optional<QImage> fullResolutionDecode(const SecurityScopedFileAccess& access, const QUrl& fileURL);

// A file the bitmap readers cannot decode as pixels (a PDF's first page, a vector drawing) drawn
// into a bitmap whose longer side is maxPixel; `naturalSize` is the document's size in points.
std::optional<DownsampledImage> rasterizeAppKitImage(const SecurityScopedFileAccess& access,
                                                     const QUrl& fileURL, int maxPixel);

// The pixel size in display orientation, read from the header without decoding.
std::optional<QSizeF> naturalPixelSize(const SecurityScopedFileAccess& access, const QUrl& fileURL);
std::optional<QSizeF> naturalPixelSize(const QByteArray& data);

} // namespace ImageDownsampler

} // namespace tulvo
