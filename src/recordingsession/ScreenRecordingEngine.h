#pragma once

// The engine of one screen recording as the session drives it, so that tests drive the session
// with an engine of their own. The application's engine is the media pipeline's CaptureEngine
// (CaptureScreenRecordingEngine below).
//
// Threads: start(), stop() and cancel() block (they open and drain the desktop's streams and finish
// the movie); the session calls every member except the callbacks' setters from one serial queue of
// the background executor, in posting order, never from the main thread and never overlapping.
// `onRuntimeError` is called on the main thread; `onAudioLevel` on any thread.

#include "recordingengine/CaptureEngine.h"
#include "recordingtypes/RecordingError.h"

#include <QRectF>
#include <QSize>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class RecordingTarget;

class ScreenRecordingEngine {
public:
    virtual ~ScreenRecordingEngine() = default;

    // The recording stopped by itself (the stream died), with the reason for the log.
    std::function<void(const QString& reason)> onRuntimeError;
    // Audio peak levels 0...1, at most one report each 50 ms, none while paused.
    std::function<void(float level)> onAudioLevel;
    // A sound source stopped by itself (the sound server went away) while the recording goes on, with
    // which and why; on the main thread.
    std::function<void(bool microphone, const QString& reason)> onSoundLost;
    // The rate the frames are read at changed while recording (it follows what the machine keeps up
    // with, never above the setting's); on the main thread.
    std::function<void(int framesPerSecond)> onFrameRateChanged;

    // Starts recording `target`; returns once recording has begun. On failure nothing is left
    // running and no file remains.
    virtual std::expected<void, RecordingError> start(const RecordingTarget& target) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Moves the recorded area (display coordinates, y down) from the next frame on.
    virtual void updateSourceRect(const QRectF& sourceRect) = 0;
    // Finishes the temporary movie.
    virtual std::expected<RecordedMovie, RecordingError> stop() = 0;
    // Ends the recording and deletes its movie.
    virtual void cancel() = 0;
    // After a start: the movie's smaller picture size when the frames are too large to record as
    // they are (RecordingGeometry::moviePixels), none otherwise.
    virtual std::optional<QSize> reducedPixels() const { return std::nullopt; }
    // After a start: the lower frame rate the frames are read at now when the machine does not keep
    // up with the setting's (CaptureEngine::reducedFrameRate), none otherwise.
    virtual std::optional<int> reducedFrameRate() const { return std::nullopt; }
    // After a start: the temporary movie being written; empty when the engine does not tell.
    virtual QString moviePath() const { return {}; }

protected:
    ScreenRecordingEngine() = default;
    ScreenRecordingEngine(const ScreenRecordingEngine&) = default;
    ScreenRecordingEngine& operator=(const ScreenRecordingEngine&) = default;
};

// A fresh engine for each recording, with the session's frame rate, pointer and audio choices.
using ScreenRecordingEngineFactory =
    std::function<std::unique_ptr<ScreenRecordingEngine>(const CaptureEngine::Settings& settings)>;

// The media pipeline's engine behind the session's interface.
class CaptureScreenRecordingEngine final : public ScreenRecordingEngine {
public:
    CaptureScreenRecordingEngine(CaptureEngine::Deps deps, CaptureEngine::Settings settings);
    ~CaptureScreenRecordingEngine() override;

    std::expected<void, RecordingError> start(const RecordingTarget& target) override;
    void pause() override;
    void resume() override;
    void updateSourceRect(const QRectF& sourceRect) override;
    std::expected<RecordedMovie, RecordingError> stop() override;
    void cancel() override;
    std::optional<QSize> reducedPixels() const override { return m_engine.reducedPixels(); }
    std::optional<int> reducedFrameRate() const override { return m_engine.reducedFrameRate(); }
    QString moviePath() const override { return m_engine.moviePath(); }

private:
    CaptureEngine m_engine;
};

} // namespace tulvo
