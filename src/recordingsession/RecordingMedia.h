#pragma once

// The post-processing steps of a finished screen recording as its delivery uses them: mixing the
// audio tracks, remuxing to MPEG-4 and exporting an animated GIF. The application's steps are the
// media pipeline's (PipelineRecordingMedia); tests wrap them to make one fail.
//
// Every step blocks: call them off the main thread. Any thread.

#include "gifexport/GIFExporter.h"
#include "recordingtypes/RecordingError.h"

#include <QString>

#include <expected>

namespace tulvo {

class RecordingMedia {
public:
    virtual ~RecordingMedia() = default;

    // A movie with both system audio and microphone tracks becomes a new temporary movie with one
    // mixed track; any other movie answers itself. The movie passed in is never changed.
    virtual std::expected<QString, RecordingError> mixIfNeeded(const QString& movie) = 0;
    // The movie rewrapped as MPEG-4 at `destination`, never replacing a file (a taken name becomes
    // "name 2.mp4", ...) and leaving nothing behind on failure; the path written.
    virtual std::expected<QString, RecordingError> remuxToMP4(const QString& movie,
                                                              const QString& destination) = 0;
    // The movie as an animated image at `destination` (which it replaces once complete), with the
    // fractions done reported on the exporting thread; nothing behind on failure.
    virtual std::expected<void, GIFExporter::Failure>
    exportAnimatedImage(const QString& movie, const QString& destination,
                        const GIFExporter::Settings& settings, const GIFExporter::Progress& progress) = 0;

protected:
    RecordingMedia() = default;
    RecordingMedia(const RecordingMedia&) = default;
    RecordingMedia& operator=(const RecordingMedia&) = default;
};

// The media pipeline's steps: RecordingAudioMixer (into the private temporary folder),
// MovieRemuxer and GIFExporter.
class PipelineRecordingMedia final : public RecordingMedia {
public:
    std::expected<QString, RecordingError> mixIfNeeded(const QString& movie) override;
    std::expected<QString, RecordingError> remuxToMP4(const QString& movie,
                                                      const QString& destination) override;
    std::expected<void, GIFExporter::Failure>
    exportAnimatedImage(const QString& movie, const QString& destination,
                        const GIFExporter::Settings& settings,
                        const GIFExporter::Progress& progress) override;
};

} // namespace tulvo
