#pragma once

// The audio-only recorder and its floating panel as the sound recording session drives them
// (AudioRecordingSession): it starts and ends recordings from the program's commands and relays the
// recorder's state, clock, levels, finished files and failures to the panel and the capture sink.
// Main thread only: every call and every report.

#include "capture/CaptureCardItems.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tulvo {

class AudioRecorder {
public:
    enum class State { idle, recording, paused };
    enum class Ending {
        // Finish the file and deliver it.
        keep,
        // Throw the recording away.
        discard,
    };

    // What the recorder reports, to whoever drives it.
    class Listener {
    public:
        // Each change of state, once.
        virtual void recorderChanged(State state) = 0;
        // The elapsed seconds of written sound, once a second while recording.
        virtual void recorderTicked(double seconds) = 0;
        // Each level report (0...1).
        virtual void recorderHeard(float level) = 0;
        // The delivered file.
        virtual void recorderFinished(const QUrl& file) = 0;
        // A failed start, stop or delivery, with its description.
        virtual void recorderFailed(const QString& description) = 0;

    protected:
        Listener() = default;
        Listener(const Listener&) = default;
        Listener& operator=(const Listener&) = default;
        ~Listener() = default;
    };

    virtual ~AudioRecorder() = default;

    // Who hears the reports from now on; none: nobody does. The listener must stay until it is
    // replaced.
    virtual void setListener(Listener* listener) = 0;
    virtual State state() const = 0;
    // Starts a recording with the recorder's settings of this moment; ignored unless idle.
    virtual void startRecording() = 0;
    // Ends the recording; ignored while idle.
    virtual void stop(Ending ending) = 0;
    // Pauses a recording or resumes a paused one; ignored while idle.
    virtual void togglePause() = 0;
    // Pauses a running recording and asks the user whether to throw it away. On the answer:
    // confirmed, the recording is discarded; declined, a paused recording resumes. `answered` then
    // runs with whether it was discarded. While idle nothing is asked and `answered` never runs.
    virtual void confirmDiscard(std::function<void(bool discarded)> answered) = 0;
    // The last file delivered since the last start, with its waveform and length.
    virtual std::optional<CaptureCardFinishedAudio> lastFinished() const = 0;

protected:
    AudioRecorder() = default;
    AudioRecorder(const AudioRecorder&) = default;
    AudioRecorder& operator=(const AudioRecorder&) = default;
};

// The recorder's floating panel: clock, level meter and the pause, stop and discard buttons.
class AudioRecordingDisplay {
public:
    virtual ~AudioRecordingDisplay() = default;

    // Resets the clock, the pause and the meter and shows the panel with the three button actions.
    virtual void show(std::function<void()> onPause, std::function<void()> onStop,
                      std::function<void()> onDiscard) = 0;
    // Takes the panel away (remembering where it was); nothing without a panel.
    virtual void close() = 0;
    virtual void setPaused(bool paused) = 0;
    virtual void update(double elapsedSeconds) = 0;
    virtual void report(float level) = 0;

protected:
    AudioRecordingDisplay() = default;
    AudioRecordingDisplay(const AudioRecordingDisplay&) = default;
    AudioRecordingDisplay& operator=(const AudioRecordingDisplay&) = default;
};

} // namespace tulvo
