// The recording pipeline's sound as the application has it: through the audio media module, loaded
// by the first call (AudioMedia.h). Without the module every call fails with the reason the loader
// has logged.

#include "audiorecording/AudioMedia.h"
#include "core/ModuleLoader.h"

#include <mutex>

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

// The module's sound sources, made by the first call that needs them, so that starting the
// program maps neither the module nor the sound server's library.
class LoadedDesktopAudioInputs final : public AudioInputs {
public:
    std::vector<AudioInputDevice> microphones() override
    {
        AudioInputs* inputs = loaded();
        return inputs ? inputs->microphones() : std::vector<AudioInputDevice>{};
    }

    std::unique_ptr<AudioCapture> captureMicrophone(const std::optional<QString>& deviceID,
                                                    SampleHandler handler, LossHandler onLost) override
    {
        AudioInputs* inputs = loaded();
        return inputs ? inputs->captureMicrophone(deviceID, std::move(handler), std::move(onLost)) : nullptr;
    }

    std::expected<std::unique_ptr<AudioCapture>, RecordingError>
    captureSystemAudio(SampleHandler handler, LossHandler onLost) override
    {
        AudioInputs* inputs = loaded();
        if (!inputs) return std::unexpected(RecordingError{RecordingError::Kind::noAudioCaptured, {}});
        return inputs->captureSystemAudio(std::move(handler), std::move(onLost));
    }

private:
    // Called from the recording's queues, one at a time per recording; two recordings may ask at once.
    AudioInputs* loaded()
    {
        std::call_once(m_once, [this] {
            if (const auto* module = functions()) m_inputs = module->makeDesktopAudioInputs();
        });
        return m_inputs.get();
    }

    std::once_flag m_once;
    std::unique_ptr<AudioInputs> m_inputs;
};

} // namespace

std::unique_ptr<AudioInputs> makeDesktopAudioInputs()
{
    return std::make_unique<LoadedDesktopAudioInputs>();
}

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
