#pragma once

// A video's first frame, as an image or a PNG thumbnail, at most maxPixel on the longer side, aspect
// ratio kept, turned upright; and the play time of a media file. Every failure gives nothing. Stateless; any
// thread.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace tulvo {

class VideoThumbnailMaker {
public:
    VideoThumbnailMaker() = delete;

    // The first frame of the video file at `path`, rotated upright, fitted into maxPixel x maxPixel.
    static std::optional<QImage> firstFrame(const QString& path, int maxPixel);
    // The same frame encoded as PNG.
    static std::optional<QByteArray> firstFramePNG(const QString& path, int maxPixel);
    // How long the media file at `path` plays, in seconds, as its container states it; nothing when
    // the file cannot be read or states no duration. The file is read as for the first frame.
    static std::optional<double> durationSeconds(const QString& path);
};

} // namespace tulvo
