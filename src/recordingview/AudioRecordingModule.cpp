#include "app/AudioRecordingService.h"

#include "app/PlatformServices.h"
#include "audiorecorder/AudioRecordingController.h"
#include "audiorecording/AudioCaptureEngine.h"
#include "capture/CaptureSaveFolder.h"
#include "recordingview/AudioDiscardDialog.h"
#include "recordingview/AudioRecordingHUD.h"

namespace tulvo {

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
    hud.editors = deps.editors;
    hud.appearance = deps.appearance;
    hud.compositing = deps.compositing;
    m_hud = std::make_unique<AudioRecordingHUD>(std::move(hud));
    BackgroundExecutor& executor = deps.executor;
    m_controller = std::make_unique<AudioRecordingController>(AudioRecordingController::Deps{
        .makeEngine = [&executor, inputs = m_platform->inputs,
                       openFile = m_platform->openFile]() -> std::unique_ptr<AudioRecordingEngine> {
            return std::make_unique<AudioCaptureEngine>(
                AudioCaptureEngine::Deps{executor, inputs, openFile, {}});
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

std::shared_ptr<AudioInputs> AudioRecordingService::inputs() const
{
    return m_platform->inputs;
}

} // namespace tulvo
