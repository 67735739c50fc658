#pragma once

// One screen recording: reads frames of a display, a part of one or a window from the desktop's
// frame source at `fps`, optionally the system's sound and the microphone, and feeds every sample it
// accepts to a movie writer that writes a temporary movie in a private folder. The recording session
// makes one engine per recording, starts it on a target, pauses, resumes and moves the recorded
// area while it runs, and ends with stop() (keep the movie) or cancel() (throw it away).
//
// On X11 the frames are a grab of the root window, which cannot leave the program's own windows
// out: the session keeps its HUD, bar and border outside the recorded area.
//
// Threads: start(), stop(), cancel(), pause(), resume() and updateSourceRect() are called from the
// owner's thread (the main thread), never overlapping. Every sample, pause and resume runs in order
// on the recording's one sample thread ("app.tulvo.recording.samples"); stop() and cancel() stop the
// sources and drain that thread before they finish or cancel the writer.

#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "recordingengine/FrameRateController.h"
#include "recordingengine/RecordingAudioSource.h"
#include "recordingtypes/MediaSamples.h"
#include "recordingtypes/MovieWriting.h"
#include "recordingtypes/RecordingError.h"
#include "recordingtypes/ScreenFrameSource.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tulvo {

class RecordingSampleThread;

// The finished temporary movie.
struct RecordedMovie {
    QString path;
    double durationSeconds = 0;
    std::int64_t appendedFrames = 0;
    std::int64_t droppedFrames = 0;
    // Why the movie ends before the stop, when it does: the disk filled up or the writer failed.
    // The movie then holds what was written until then.
    std::optional<RecordingError> cutShort;

    bool operator==(const RecordedMovie&) const = default;
};

class CaptureEngine {
public:
    struct Deps {
        std::shared_ptr<ScreenFrameSource> frames;
        MovieWriterFactory makeWriter;
        std::shared_ptr<RecordingAudioSource> systemAudio;
        std::shared_ptr<RecordingAudioSource> microphone;
        std::shared_ptr<MainQueue> mainQueue;
        // Where the private folder of temporary movies is made (workingMovieBase() in the program).
        QString temporaryRoot;
        // The recording's monotonic clock in nanoseconds (CLOCK_MONOTONIC unless a test says otherwise).
        std::function<std::int64_t()> monotonicNanoseconds;
        // The bytes still free for an unprivileged user in the file system of a folder; none when it
        // cannot be told (statvfs unless a test says otherwise).
        std::function<std::optional<std::int64_t>(const QString& folder)> availableBytes;
    };

    struct Settings {
        int fps = 30;
        bool showsCursor = true;
        bool capturesSystemAudio = false;
        bool capturesMic = false;
    };

    // The folder the temporary movies go to, under the root.
    static constexpr const char* kTemporaryFolderName = "tulvo-recordings";
    // Frames waiting for the sample thread beyond this many are dropped (and counted), so a slow
    // writer never makes the frame source wait.
    static constexpr int kQueueDepth = 6;
    // Large frames wait in fewer numbers: the frames queued stay under about this many bytes (but
    // two may always wait).
    static constexpr long long kQueueBytes = 256LL * 1024 * 1024;
    // How long a stop waits for the sound of the last frames, which the sound server hands on some
    // tens of milliseconds after it was heard (a timer-driven source, seconds: that much is
    // silence at the movie's end).
    static constexpr std::chrono::milliseconds kSoundTailPatience{500};
    // The audio level goes out at most once in this many nanoseconds.
    static constexpr std::int64_t kAudioLevelInterval = 50'000'000;
    // A recording starts only with this much free space beside its movie, and stops (keeping what
    // it wrote) once less is left: enough for the movie's end and a minute of 1080p60 on the way.
    static constexpr std::int64_t kFreeSpaceReserve = 128LL * 1024 * 1024;
    CaptureEngine(Deps deps, Settings settings);
    // Cancels a recording still running.
    ~CaptureEngine();
    CaptureEngine(const CaptureEngine&) = delete;
    CaptureEngine& operator=(const CaptureEngine&) = delete;

    // Called on the main thread when the frame source stops by itself, or when the movie cannot take
    // more (the disk is nearly full, the writer failed: the stop then keeps what was written, see
    // RecordedMovie::cutShort); the engine cleans nothing up (the owner decides).
    std::function<void(const QString& reason)> onRuntimeError;
    // Audio peak levels 0...1, on the sample thread: the first buffer's at once, then at most one
    // report per 50 ms of the buffers' times, each the largest peak since the previous report.
    std::function<void(float level)> onAudioLevel;
    // Called on the main thread when a sound source ends by itself while recording (the sound server
    // went away), with which and why. The recording goes on; the movie keeps that track's length with
    // silence.
    std::function<void(bool microphone, const QString& reason)> onSoundLost;
    // Called on the main thread whenever the rate the frames are read at changes while recording
    // (see FrameRateController), with the new rate.
    std::function<void(int framesPerSecond)> onFrameRateChanged;

    // Starts recording. On failure every step taken is undone (no source left running, no sample
    // thread, no temporary file) before the error is returned. An engine records once.
    std::expected<void, RecordingError> start(const ScreenCaptureTarget& target);

    // Samples from now on are discarded until resume(); the writer is told when each happened.
    void pause();
    void resume();

    // Records a moved area (relative to the same display) from the next frame on.
    void updateSourceRect(const QRectF& sourceRect);

    // Ends the recording and returns the temporary movie. `noFramesCaptured` (and no file) when no
    // frame was written or the engine never started. A movie whose writer failed after writing frames
    // is returned with the failure as `cutShort`, readable up to its last complete fragment.
    std::expected<RecordedMovie, RecordingError> stop();
    // Ends the recording and deletes its movie. Nothing once stopped.
    void cancel();

    // After a start: the movie's picture size when it is smaller than the frames (a display larger
    // than RecordingGeometry::kLargestMoviePixels), none when it is the frames' own.
    std::optional<QSize> reducedPixels() const { return m_reducedPixels; }
    // After a start: the movie being written, in the private folder under the root.
    const QString& moviePath() const { return m_moviePath; }
    // While recording: the lower rate the frames are read at now, because the machine did not
    // keep up with the setting's (see FrameRateController), none at the setting's.
    std::optional<int> reducedFrameRate() const
    {
        const int rate = m_framesPerSecond.load();
        return rate < std::max(1, m_settings.fps) ? std::optional(rate) : std::nullopt;
    }

    // Creates an empty "<UUID>.mov" file, exclusively and readable by the user alone, in the private
    // folder `kTemporaryFolderName` under `root` (made with mode 0700; refused when it is a link or
    // another user's). Its path, or `writerSetupFailed` with the reason.
    static std::expected<QString, RecordingError> createTemporaryMovie(const QString& root);

private:
    void stopSources(bool keepingTheMovie);
    void discardMovie();
    void handleVideo(VideoSample sample);
    // Ends the writing for good (sample thread): later samples are dropped, and the owner is told.
    void stopWriting(RecordingError reason);
    void checkFreeSpace();
    void handleAudio(AudioSample sample, bool microphone);
    void reportAudioLevel(const AudioSample& sample);
    RecordingAudioSource::LossHandler lossHandler(bool microphone);
    std::int64_t now() const;
    // Tells the rate controller of a turn (sample thread) and applies what it decides.
    void followRate(const VideoSample& sample, bool written);
    void changeRate(int framesPerSecond);

    Deps m_deps;
    Settings m_settings;
    bool m_started = false;

    // Set on the owner's thread; the sample thread changes its rate (under the lock).
    std::mutex m_streamMutex;
    std::unique_ptr<ScreenFrameStream> m_stream;
    std::unique_ptr<RecordingAudioStream> m_systemAudioStream;
    std::unique_ptr<RecordingAudioStream> m_microphoneStream;
    std::unique_ptr<RecordingSampleThread> m_samples;
    std::unique_ptr<MovieWriting> m_writer;
    QString m_moviePath;
    std::optional<QSize> m_reducedPixels;
    // The rate the frames are read at now: the setting's, or a lower one the machine keeps up with.
    std::atomic<int> m_framesPerSecond = 1;
    // How many frames may wait for the sample thread: fewer for large frames (see start()).
    int m_queueDepth = kQueueDepth;

    // Sample-thread state.
    bool m_isPaused = false;
    std::int64_t m_writtenFrames = 0;
    // Frames the source could not read on time while recording (see VideoSample).
    std::int64_t m_missedFrames = 0;
    // Set when the movie can take no more; read by stop() once the sample thread has drained.
    std::optional<RecordingError> m_cutShort;
    float m_pendingAudioPeak = 0;
    std::optional<std::int64_t> m_lastAudioLevelReport;
    std::optional<FrameRateController> m_rate;
    // What the controller has been told of: the queue's drops and the writer's, and the frames handed
    // to the writer.
    std::int64_t m_queueDroppedSeen = 0;
    std::int64_t m_writerDroppedSeen = 0;
    std::int64_t m_handedFrames = 0;

    // Frames handed to the sample thread and not yet handled, and those dropped for it.
    std::atomic<int> m_queuedFrames = 0;
    std::atomic<std::int64_t> m_queueDropped = 0;

    // How far the picture and each sound have come, on the sources' threads, for the stop.
    class SoundTail {
    public:
        void seen(const VideoSample& frame);
        void heard(bool microphone, const AudioSample& sample);
        // Until each running sound has been heard up to the end of the last frame (true), or
        // `patience` has passed (false).
        bool waitForSoundOfLastFrame(bool systemAudio, bool microphone, std::chrono::milliseconds patience);

    private:
        std::mutex m_mutex;
        std::condition_variable m_changed;
        std::int64_t m_pictureEnd = 0;
        std::int64_t m_soundEnd[2] = {0, 0};
    };
    SoundTail m_soundTail;

    // Declared last: ends first.
    Lifetime m_lifetime;
};

} // namespace tulvo
