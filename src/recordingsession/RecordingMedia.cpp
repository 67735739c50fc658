#include "recordingsession/RecordingMedia.h"

#include "audiorecording/AudioMedia.h"
#include "moviewriter/MovieRemuxer.h"
#include "recordingtypes/RecordingFiles.h"

namespace tulvo {

std::expected<QString, RecordingError> PipelineRecordingMedia::mixIfNeeded(const QString& movie)
{
    auto folder = privateTemporaryFolder();
    if (!folder) return std::unexpected(folder.error());
    return RecordingAudioMixer::mixIfNeeded(movie, *folder);
}

std::expected<QString, RecordingError> PipelineRecordingMedia::remuxToMP4(const QString& movie,
                                                                          const QString& destination)
{
    return MovieRemuxer::remuxToMP4(movie, destination);
}

std::expected<void, GIFExporter::Failure>
PipelineRecordingMedia::exportAnimatedImage(const QString& movie, const QString& destination,
                                            const GIFExporter::Settings& settings,
                                            const GIFExporter::Progress& progress)
{
    return GIFExporter::exportMovie(movie, destination, settings, progress);
}

} // namespace tulvo
