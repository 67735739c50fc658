#include "audiorecording/AudioRecordingSession.h"

#include "capture/CaptureFeedback.h"
#include "capture/CaptureOutputSink.h"
#include "diagnostics/TulvoLog.h"
#include "localization/Localizer.h"

namespace tulvo {

namespace {

const QString kFailedKey = QStringLiteral("audio.recordingFailed");

} // namespace

AudioRecordingSession::AudioRecordingSession(Deps deps)
    : m_deps(deps), m_keptApart(m_deps.screen.addSoundRecording(*this))
{
    m_deps.recorder.setListener(this);
}

AudioRecordingSession::~AudioRecordingSession()
{
    m_lifetime.end();
    m_deps.recorder.setListener(nullptr);
    m_deps.display.close();
}

void AudioRecordingSession::toggle()
{
    AudioRecorder& recorder = m_deps.recorder;
    if (recorder.state() != AudioRecorder::State::idle) {
        recorder.stop(AudioRecorder::Ending::keep);
        m_deps.display.close();
        return;
    }
    // No sound recording begins while the screen is recorded.
    if (m_deps.screen.isRecording()) return;
    recorder.startRecording();
    // A start that failed at once has reported and left the recorder idle: no panel then.
    if (recorder.state() == AudioRecorder::State::idle) return;
    m_deps.display.show(m_lifetime.bind([this] { m_deps.recorder.togglePause(); }),
                        m_lifetime.bind([this] { toggle(); }), m_lifetime.bind([this] { discard(); }));
}

void AudioRecordingSession::togglePause()
{
    AudioRecorder& recorder = m_deps.recorder;
    if (recorder.state() == AudioRecorder::State::idle) return;
    recorder.togglePause();
    m_deps.display.setPaused(recorder.state() == AudioRecorder::State::paused);
}

void AudioRecordingSession::discard()
{
    AudioRecorder& recorder = m_deps.recorder;
    AudioRecordingDisplay& display = m_deps.display;
    if (recorder.state() == AudioRecorder::State::idle) return;
    display.setPaused(true);
    recorder.confirmDiscard(m_lifetime.bind([&recorder, &display](bool discarded) {
        if (discarded) {
            display.close();
            return;
        }
        display.setPaused(recorder.state() == AudioRecorder::State::paused);
    }));
    // While the question is up the recording is paused; once answered, the recorder says so.
    display.setPaused(recorder.state() == AudioRecorder::State::paused);
}

void AudioRecordingSession::recorderChanged(AudioRecorder::State state)
{
    m_deps.display.setPaused(state == AudioRecorder::State::paused);
    if (state == AudioRecorder::State::idle) m_deps.display.close();
    m_deps.screen.soundRecordingChanged();
}

void AudioRecordingSession::recorderTicked(double seconds)
{
    m_deps.display.update(seconds);
}

void AudioRecordingSession::recorderHeard(float level)
{
    m_deps.display.report(level);
}

void AudioRecordingSession::finishBeforeQuitting(std::function<void()> finished)
{
    if (m_deps.recorder.state() == AudioRecorder::State::idle) {
        finished();
        return;
    }
    m_quitWait = std::move(finished);
    toggle();
}

void AudioRecordingSession::recorderFinished(const QUrl& file)
{
    m_deps.sink.deliver(file);
    if (std::function<void()> waiting = std::exchange(m_quitWait, nullptr)) waiting();
}

void AudioRecordingSession::recorderFailed(const QString& description)
{
    TulvoLog::plain(QStringLiteral("[Tulvo] audio recording failed: ") + description);
    m_deps.display.close();
    // The panel is gone: say why, or the recording would seem to vanish.
    m_deps.feedback.showToast(m_deps.texts.text(kFailedKey), kFailedToastSeconds);
    if (std::function<void()> waiting = std::exchange(m_quitWait, nullptr)) waiting();
}

} // namespace tulvo
