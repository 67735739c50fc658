#pragma once

// PNG thumbnails of image bytes, at most maxPixel on the longer side,
// aspect ratio kept, orientation applied. Every failure gives nothing. Stateless; any thread.
//
// Decoding goes through the bounded decoder: an image without a size in its header, or with more
// than maxSourcePixels pixels, is refused unread, and no decode may allocate more than
// decodeAllocationLimitMB. A cut or damaged image fails as soon as its data runs out.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>

namespace tulvo {

class ThumbnailMaker {
public:
    // 100 megapixels: larger than any camera's photo, and decoded (for a PNG, whose every row must
    // be inflated) in about a second. A header claiming more (a 30000 x 30000 image) is refused
    // without reading further.
    static constexpr std::int64_t defaultMaxSourcePixels = 100'000'000;
    // The most memory one decode may allocate: 128 MB, a 32-megapixel picture decoded whole.
    static constexpr int decodeAllocationLimitMB = 128;

    explicit ThumbnailMaker(int maxPixel, std::int64_t maxSourcePixels = defaultMaxSourcePixels)
        : maxPixel(maxPixel), maxSourcePixels(maxSourcePixels)
    {
    }

    std::optional<QByteArray> makePNG(const std::optional<QByteArray>& data) const;
    // The thumbnail of pixels already decoded, scaled as a decoded image would be; nothing for a
    // null image.
    std::optional<QByteArray> makePNG(const QImage& picture) const;

    int maxPixel;
    std::int64_t maxSourcePixels;
};

} // namespace tulvo
