#include "app/AudioRecordingService.h"

#include "app/PlatformServices.h"
#include "audiorecorder/AudioRecordingController.h"
#include "audiorecording/AudioCaptureEngine.h"
#include "capture/CaptureSaveFolder.h"
#include "recordingview/AudioDiscardDialog.h"
#include "recordingview/AudioRecordingHUD.h"

namespace tulvo {

namespace {

// A capture engine that keeps its sound sources: the recorder may let go of an engine on its own
// queue after the service is gone, and the engine still closes its captures then.
class SourceKeepingEngine final : public AudioRecordingEngine {
public:
    SourceKeepingEngine(BackgroundExecutor& executor, std::shared_ptr<AudioInputs> inputs,
                        AudioMovieFileOpener openFile)
        : m_inputs(std::move(inputs)),
          m_engine(AudioCaptureEngine::Deps{executor, *m_inputs, std::move(openFile), {}})
    {
    }

    double capturedDuration() override { return m_engine.capturedDuration(); }
    std::expected<void, RecordingError> start(const QString& path, AudioWriterQuality quality,
                                              bool microphone, bool systemAudio,
                                              const std::optional<QString>& inputDeviceID) override
    {
        // Set by the recorder before it starts the engine.
        m_engine.onAudioLevel = onAudioLevel;
        return m_engine.start(path, quality, microphone, systemAudio, inputDeviceID);
    }
    void pause() override { m_engine.pause(); }
    void resume() override { m_engine.resume(); }
    std::expected<QString, RecordingError> stop() override { return m_engine.stop(); }
    void cancel() override { m_engine.cancel(); }

private:
    std::shared_ptr<AudioInputs> m_inputs;
    AudioCaptureEngine m_engine; // after the sources it uses
};

} // namespace

std::expected<std::unique_ptr<AudioRecordingService>, QString> AudioRecordingService::open(Deps deps)
{
    auto platform = deps.platform.openAudioRecording();
    if (!platform) return std::unexpected(platform.error());
    return std::unique_ptr<AudioRecordingService>(new AudioRecordingService(deps, std::move(*platform)));
}

AudioRecordingService::AudioRecordingService(Deps deps, AudioRecordingPlatform platform)
    : m_platform(std::make_unique<AudioRecordingPlatform>(std::move(platform))),
      m_discardDialog(std::make_unique<AudioDiscardDialog>(deps.texts))
{
    AudioRecordingHUDDeps hud;
    hud.texts = &deps.texts;
    hud.tooltip = deps.tooltip;
    hud.appearance = deps.appearance;
    hud.compositing = deps.compositing;
    m_hud = std::make_unique<AudioRecordingHUD>(std::move(hud));
    BackgroundExecutor& executor = deps.executor;
    m_controller = std::make_unique<AudioRecordingController>(AudioRecordingController::Deps{
        .makeEngine = [&executor, inputs = m_platform->inputs,
                       openFile = m_platform->openFile]() -> std::unique_ptr<AudioRecordingEngine> {
            return std::make_unique<SourceKeepingEngine>(executor, inputs, openFile);
        },
        .executor = executor,
        .mainQueue = deps.mainQueue,
        .clock = deps.clock,
        .finalize = m_platform->finalize,
        .saveFolder = CaptureSaveFolder::captures(),
        .settings = deps.settings,
        .discardAsker = *m_discardDialog,
    });
}

AudioRecordingService::~AudioRecordingService()
{
    // The controller first: it asks the dialog and feeds the panel. Its engine, if one still runs,
    // ends as a cancelled one.
    m_controller.reset();
    m_hud.reset();
    m_discardDialog.reset();
}

AudioRecorder& AudioRecordingService::recorder()
{
    return *m_controller;
}

AudioRecordingDisplay& AudioRecordingService::display()
{
    return *m_hud;
}

} // namespace tulvo
