#pragma once

// Records sound alone: the microphone, with the system audio when the settings ask for it, into an
// audio file in the capture save folder. It owns the recording's state machine, the clock that
// reports the written seconds once a second and ends a recording at its maximum length, the live
// waveform, the question before a recording is thrown away and the delivery of the finished file.
//
// Threads: every call and every callback on the main thread. The engine's blocking work (start,
// stop, cancel) and its pause and resume run in posting order on one serial queue of the background
// executor, so the main thread never waits for a sound device; finishing the file (the finalizer,
// inside the opened save folder) runs on the executor as well, beside the next recording. Results
// come back through the main queue, bound to the controller's lifetime: nothing runs once it is
// gone. The level reports of the engine hop to the main thread the same way.
//
// Files: the raw recording goes to the user's private temporary folder (privateTemporaryFolder)
// under a fresh UUID name, which the engine creates exclusively. The delivered file is named by the
// moment the recording stopped ("<Product> Audio yyyy-MM-dd at HH.mm.ss.m4a") and never replaces a
// file: the finalizer takes the next numbered name when that one is taken. A failed delivery keeps
// the raw recording and reports its error.

#include "audiorecording/AudioRecorder.h"
#include "audiorecording/AudioRecordingEngine.h"
#include "capture/CaptureSaveFolder.h"
#include "core/Clock.h"
#include "core/Lifetime.h"
#include "core/SerialQueue.h"
#include "media/AudioWaveform.h"
#include "recordingtypes/RecordingError.h"

#include <QString>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tulvo {

class AudioDiscardAsking;
class BackgroundExecutor;
class MainQueue;
class SettingsService;

class AudioRecordingController final : public AudioRecorder {
public:
    // Turns the raw recording `source` into the audio file `destination` (AudioTrackFinalizer); the
    // name it was given (a numbered one when `destination` was taken). Blocking; any thread.
    using Finalize = std::function<std::expected<QString, RecordingError>(const QString& source,
                                                                          const QString& destination)>;

    struct Deps {
        // A fresh engine for each recording.
        std::function<std::unique_ptr<AudioRecordingEngine>()> makeEngine;
        // Runs the engine's blocking work and the finalizer; must outlive the controller.
        BackgroundExecutor& executor;
        std::shared_ptr<MainQueue> mainQueue;
        // The date in the delivered file's name.
        std::shared_ptr<const Clock> clock;
        Finalize finalize;
        // The folder delivered files go to, as chosen in `settings` (a renewed choice is kept there).
        CaptureSaveFolder saveFolder;
        SettingsService& settings;
        // Must outlive the controller.
        AudioDiscardAsking& discardAsker;
    };

    // The clock's interval, seconds.
    static constexpr double tickInterval = 1.0;
    // The bars of a recording's waveform.
    static constexpr int waveformCapacity = 240;

    explicit AudioRecordingController(Deps deps);
    // A recording still under way (the program quits) is finished and delivered into the save folder
    // before it returns, as a stop that keeps it would; no callback is made.
    ~AudioRecordingController() override;

    AudioRecordingController(const AudioRecordingController&) = delete;
    AudioRecordingController& operator=(const AudioRecordingController&) = delete;

    void setListener(Listener* listener) override { m_listener = listener; }
    State state() const override { return m_state; }
    // Starts a recording with the quality, system audio, input device and maximum length the
    // AudioRecordingSettings hold at this moment. The state is `recording` and the clock has reported 0 on
    // return, while the engine is still opening its devices; a failed start ends the recording and reports
    // through the listener. Ignored unless idle.
    void startRecording() override;
    // Ends the recording: `keep` finishes and delivers the file (its delivery or its failure is reported),
    // `discard` deletes it and reports nothing. The controller is idle, ready for the next recording,
    // on return. Ignored while idle.
    void stop(Ending ending) override;
    void togglePause() override;
    // Pauses a running recording and asks the discard asker. Confirmed: the recording asked about is
    // discarded. Otherwise, and when that recording has ended meanwhile, a paused current recording
    // resumes (also when the user had paused it before asking). `answered` runs with whether it was
    // discarded. While idle nothing is asked and `answered` never runs.
    void confirmDiscard(std::function<void(bool discarded)> answered) override;
    std::optional<CaptureCardFinishedAudio> lastFinished() const override { return m_lastFinished; }

    // The seconds of sound the engine has written; 0 while idle.
    double elapsed() const;

private:
    struct Run;

    void setState(State state);
    void startTicker();
    void stopTicker();
    void tick();
    void didFailToStart(std::uint64_t recording, const RecordingError& error);
    void didDeliver(const std::expected<QString, QString>& delivered, const std::vector<float>& waveform,
                    double duration);
    // Lets go of the current engine on the serial queue, so its last teardown never runs here.
    void releaseEngine();
    // What a stop reads on the main thread: the save folder's choice, the delivered file's name.
    std::optional<QByteArray> saveFolderBookmark() const;
    QString deliveredFileName() const;

    Deps m_deps;
    Listener* m_listener = nullptr;
    State m_state = State::idle;
    // The current recording's engine, from start until stop or a failed start.
    std::shared_ptr<AudioRecordingEngine> m_engine;
    // What the serial queue knows of the current recording; paired with m_engine.
    std::shared_ptr<Run> m_run;
    // Tells a late answer about an earlier recording from one about the current one.
    std::uint64_t m_recording = 0;
    Cancellable m_nextTick;
    bool m_ticking = false;
    WaveformAccumulator m_waveform{waveformCapacity};
    std::optional<CaptureCardFinishedAudio> m_lastFinished;
    double m_maxSeconds = 0;
    // "app.tulvo.audio.control": the engines' blocking work, in posting order. Its items hold what
    // they use by value, never the controller.
    SerialQueue m_control;
    // Last: ends first.
    Lifetime m_lifetime;
};

} // namespace tulvo
