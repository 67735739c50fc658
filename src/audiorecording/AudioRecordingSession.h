#pragma once

// Audio-only recording as the program's commands run it: the toggle starts a recording with the
// settings of this moment and shows its floating panel, or ends the recording that runs or is
// paused, keeping its file; the panel follows the recorder (its pause, clock and level meter) and
// its buttons pause, stop or ask to throw the recording away; each finished file goes to the capture
// sink, whose delivery brings the audio card; a failure is logged, closes the panel and says why in
// a toast. It is kept apart from screen recordings: no sound recording begins while the screen is
// recorded (ScreenRecordingActivity), and the screen recorder waits for this one.
//
// Made by screen capture after its coordinator, with a recorder and a panel that outlive it. Main
// thread only.

#include "audiorecording/AudioRecorder.h"
#include "capture/SoundRecording.h"
#include "core/Lifetime.h"
#include "core/Subscription.h"

#include <functional>
#include <optional>

namespace tulvo {

class CaptureFeedback;
class CaptureOutputSink;
class Localizer;

class AudioRecordingSession final : public SoundRecording, private AudioRecorder::Listener {
public:
    // How long the reason a recording failed shows: long enough to read a sentence.
    static constexpr double kFailedToastSeconds = 2.4;

    // Everything given by reference must outlive the session.
    struct Deps {
        AudioRecorder& recorder;
        AudioRecordingDisplay& display;
        ScreenRecordingActivity& screen;
        CaptureOutputSink& sink;
        CaptureFeedback& feedback;
        const Localizer& texts;
    };

    explicit AudioRecordingSession(Deps deps);
    // The recorder tells nobody from now on, and the panel, whose buttons reach the session, goes.
    ~AudioRecordingSession();
    AudioRecordingSession(const AudioRecordingSession&) = delete;
    AudioRecordingSession& operator=(const AudioRecordingSession&) = delete;

    // Starts a recording and shows its panel (nothing while the screen is recorded), or ends the
    // recording that runs or is paused, keeping its file (which reaches the sink once it is written).
    void toggle();
    // Pauses or resumes the recording; nothing while idle.
    void togglePause();
    // Asks whether to throw the recording away (pausing it meanwhile); on a yes it is discarded and
    // the panel closes, on a no it resumes. Nothing while idle.
    void discard();
    AudioRecorder::State state() const { return m_deps.recorder.state(); }
    // The program is ending: a recording that runs or is paused ends as the toggle ends it, keeping
    // its file; `finished` is called once the file reached the sink (or the recording failed), at
    // once when none ran.
    void finishBeforeQuitting(std::function<void()> finished);

    // SoundRecording
    bool isRecordingSound() const override { return state() != AudioRecorder::State::idle; }
    std::optional<CaptureCardFinishedAudio> lastFinishedSound() const override
    {
        return m_deps.recorder.lastFinished();
    }

private:
    // AudioRecorder::Listener
    void recorderChanged(AudioRecorder::State state) override;
    void recorderTicked(double seconds) override;
    void recorderHeard(float level) override;
    void recorderFinished(const QUrl& file) override;
    void recorderFailed(const QString& description) override;

    Deps m_deps;
    Subscription m_keptApart;
    // A quit's wait for the recording's file.
    std::function<void()> m_quitWait;
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
