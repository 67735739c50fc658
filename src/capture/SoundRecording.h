#pragma once

// The program's two recorders kept apart: screen recording, run by the capture coordinator, and the
// recording of sound alone, run by its own area. Neither starts while the other records. The sound
// recorder joins the coordinator (ScreenRecordingActivity::addSoundRecording) for as long as it
// runs; the coordinator then asks it whether it records, gives the capture card of its files their
// levels, and tells the application of its changes. Main thread only.

#include "capture/CaptureCardItems.h"
#include "core/Subscription.h"

#include <optional>

namespace tulvo {

// What the capture coordinator needs of the sound recorder.
class SoundRecording {
public:
    // A sound recording exists (running or paused).
    virtual bool isRecordingSound() const = 0;
    // The last file delivered since the last start, with its waveform and length.
    virtual std::optional<CaptureCardFinishedAudio> lastFinishedSound() const = 0;

protected:
    SoundRecording() = default;
    SoundRecording(const SoundRecording&) = default;
    SoundRecording& operator=(const SoundRecording&) = default;
    ~SoundRecording() = default;
};

// What the capture coordinator offers the sound recorder.
class ScreenRecordingActivity {
public:
    // A screen recording is counting down, starting, recording or paused.
    virtual bool isRecording() const = 0;
    // `sound` is kept apart from screen recordings until the subscription ends (one at a time: a
    // second replaces the first).
    virtual Subscription addSoundRecording(SoundRecording& sound) = 0;
    // The sound recorder's state changed (the application's tray says whether a recording runs).
    virtual void soundRecordingChanged() = 0;

protected:
    ScreenRecordingActivity() = default;
    ScreenRecordingActivity(const ScreenRecordingActivity&) = default;
    ScreenRecordingActivity& operator=(const ScreenRecordingActivity&) = default;
    ~ScreenRecordingActivity() = default;
};

} // namespace tulvo
