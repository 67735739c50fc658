// The recording pipeline's FFmpeg work as the application has it: through the audio media module,
// loaded by the first call (AudioMedia.h). Without the module every call fails with the reason the
// loader has logged.

#include "audiorecording/AudioMedia.h"
#include "core/ModuleLoader.h"

namespace tulvo {

namespace {

const audiomedia_module::Functions* functions()
{
    return processModuleFunctions<audiomedia_module::Functions>(audiomedia_module::name,
                                                                audiomedia_module::entry);
}

RecordingError unavailable()
{
    return RecordingError{RecordingError::Kind::writerSetupFailed, {}};
}

} // namespace

std::expected<std::unique_ptr<AudioMovieFile>, RecordingError>
openAudioMovieFile(const QString& path, AudioWriterQuality quality, int trackCount)
{
    const auto* module = functions();
    if (!module) return std::unexpected(unavailable());
    return module->openAudioMovieFile(path, quality, trackCount);
}

std::expected<QString, RecordingError> AudioTrackFinalizer::finalize(const QString& source,
                                                                     const QString& destination)
{
    const auto* module = functions();
    if (!module) return std::unexpected(unavailable());
    return module->finalize(source, destination);
}

std::expected<QString, RecordingError> RecordingAudioMixer::mixIfNeeded(const QString& movie,
                                                                        const QString& temporaryFolder)
{
    const auto* module = functions();
    if (!module) return std::unexpected(unavailable());
    return module->mixIfNeeded(movie, temporaryFolder);
}

} // namespace tulvo
