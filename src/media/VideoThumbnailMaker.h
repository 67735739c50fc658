#pragma once

// A PNG thumbnail of a video's first frame, at most maxPixel on the longer side, aspect ratio kept,
// turned upright. Every failure gives nothing. Stateless; any thread.

#include <QByteArray>
#include <QString>

#include <optional>

namespace tulvo {

class VideoThumbnailMaker {
public:
    VideoThumbnailMaker() = delete;

    // The first frame of the video file at `path`, rotated upright, fitted into maxPixel x maxPixel.
    static std::optional<QByteArray> firstFramePNG(const QString& path, int maxPixel);
};

} // namespace tulvo
