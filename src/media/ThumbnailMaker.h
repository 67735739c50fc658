#pragma once

// PNG thumbnails of image bytes, at most maxPixel on the longer side,
// aspect ratio kept, orientation applied. Every failure gives nothing. Stateless; any thread.

#include <QByteArray>
#include <QString>

#include <optional>

namespace tulvo {

class ThumbnailMaker {
public:
    explicit ThumbnailMaker(int maxPixel) : maxPixel(maxPixel) {}

    std::optional<QByteArray> makePNG(const std::optional<QByteArray>& data) const;

    int maxPixel;
};

} // namespace tulvo
