#include "recording/AudioRecordingModule.h"

#include "audiorecording/AudioCaptureEngine.h"
#include "audiorecording/AudioRecordingController.h"
#include "capture/CaptureSaveFolder.h"
#include "core/BackgroundExecutor.h"
#include "core/CommandRegistry.h"
#include "editorview/AnnotationEditorServices.h"
#include "localization/Localization.h"
#include "recordingchrome/AudioDiscardDialog.h"
#include "recordingchrome/AudioRecordingHUD.h"
#include "settings/DesktopAppearance.h"
#include "settings/SettingsService.h"

// The discard dialog keeps its box behind a QPointer.
#include <QMessageBox>

namespace tulvo {

std::expected<AudioRecordingPlatform, QString> AudioRecordingModule::open(AudioRecordingDesktop& desktop)
{
    return desktop.openAudioRecording();
}

AudioRecordingModule::AudioRecordingModule(Deps deps, AudioRecordingPlatform platform)
    : m_platform(std::move(platform)), m_discardDialog(std::make_unique<AudioDiscardDialog>(deps.texts))
{
    AudioRecordingHUDDeps hud;
    hud.texts = &deps.texts;
    hud.editors = deps.editors;
    hud.appearance = deps.appearance;
    hud.compositing = deps.compositing;
    m_hud = std::make_unique<AudioRecordingHUD>(std::move(hud));
    BackgroundExecutor& executor = deps.executor;
    m_controller = std::make_unique<AudioRecordingController>(AudioRecordingController::Deps{
        .makeEngine = [&executor, inputs = m_platform.inputs,
                       openFile = m_platform.openFile]() -> std::unique_ptr<AudioRecordingEngine> {
            return std::make_unique<AudioCaptureEngine>(
                AudioCaptureEngine::Deps{executor, inputs, openFile, {}});
        },
        .executor = executor,
        .mainQueue = deps.mainQueue,
        .clock = deps.clock,
        .finalize = m_platform.finalize,
        .saveFolder = CaptureSaveFolder::captures(),
        .settings = deps.settings,
        .discardAsker = *m_discardDialog,
    });
}

AudioRecordingModule::~AudioRecordingModule()
{
    // The controller first: it asks the dialog and feeds the panel. Its engine, if one still runs,
    // ends as a cancelled one.
    m_controller.reset();
    m_hud.reset();
    m_discardDialog.reset();
}

void AudioRecordingModule::setListener(Listener* listener)
{
    m_controller->setListener(listener);
}

AudioRecorder::State AudioRecordingModule::state() const
{
    return m_controller->state();
}

void AudioRecordingModule::startRecording()
{
    m_controller->startRecording();
}

void AudioRecordingModule::stop(Ending ending)
{
    m_controller->stop(ending);
}

void AudioRecordingModule::togglePause()
{
    m_controller->togglePause();
}

void AudioRecordingModule::confirmDiscard(std::function<void(bool discarded)> answered)
{
    m_controller->confirmDiscard(std::move(answered));
}

std::optional<CaptureCardFinishedAudio> AudioRecordingModule::lastFinished() const
{
    return m_controller->lastFinished();
}

void AudioRecordingModule::show(std::function<void()> onPause, std::function<void()> onStop,
                                std::function<void()> onDiscard)
{
    m_hud->show(std::move(onPause), std::move(onStop), std::move(onDiscard));
}

void AudioRecordingModule::close()
{
    m_hud->close();
}

void AudioRecordingModule::setPaused(bool paused)
{
    m_hud->setPaused(paused);
}

void AudioRecordingModule::update(double elapsedSeconds)
{
    m_hud->update(elapsedSeconds);
}

void AudioRecordingModule::report(float level)
{
    m_hud->report(level);
}

std::shared_ptr<AudioInputs> AudioRecordingModule::audioInputs() const
{
    return m_platform.inputs;
}

ModuleResolver::Factory<AudioRecordingModule> AudioRecordingModule::factory(AudioRecordingPlatform platform)
{
    return [platform](const ModuleResolver::Resolved& resolved) {
        return std::make_unique<AudioRecordingModule>(
            AudioRecordingModule::Deps{
                .mainQueue = resolved.need<std::shared_ptr<MainQueue>>(),
                .executor = *resolved.need<std::shared_ptr<BackgroundExecutor>>(),
                .clock = resolved.need<std::shared_ptr<const Clock>>(),
                .settings = resolved.need<SettingsService>(),
                .texts = *resolved.need<std::shared_ptr<LocalizationManager>>(),
                .appearance = &resolved.need<DesktopAppearance>(),
                .compositing = resolved.need<std::shared_ptr<DesktopCompositing>>(),
                .editors = resolved.want<AnnotationEditorServices>(),
            },
            platform);
    };
}

} // namespace tulvo
