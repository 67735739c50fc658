#include "recordingsession/ScreenRecordingEngine.h"

#include "recordingengine/ScreenCaptureTargets.h"
#include "recordingtargets/RecordingTarget.h"

#include <utility>

namespace tulvo {

CaptureScreenRecordingEngine::CaptureScreenRecordingEngine(CaptureEngine::Deps deps,
                                                           CaptureEngine::Settings settings)
    : m_engine(std::move(deps), settings)
{
    // Read at each call: the session sets its callbacks after making the engine.
    m_engine.onRuntimeError = [this](const QString& reason) {
        if (onRuntimeError) onRuntimeError(reason);
    };
    m_engine.onAudioLevel = [this](float level) {
        if (onAudioLevel) onAudioLevel(level);
    };
    m_engine.onSoundLost = [this](bool microphone, const QString& reason) {
        if (onSoundLost) onSoundLost(microphone, reason);
    };
    m_engine.onFrameRateChanged = [this](int framesPerSecond) {
        if (onFrameRateChanged) onFrameRateChanged(framesPerSecond);
    };
}

CaptureScreenRecordingEngine::~CaptureScreenRecordingEngine() = default;

std::expected<void, RecordingError> CaptureScreenRecordingEngine::start(const RecordingTarget& target)
{
    return m_engine.start(screenCaptureTarget(target));
}

void CaptureScreenRecordingEngine::pause()
{
    m_engine.pause();
}

void CaptureScreenRecordingEngine::resume()
{
    m_engine.resume();
}

void CaptureScreenRecordingEngine::updateSourceRect(const QRectF& sourceRect)
{
    m_engine.updateSourceRect(sourceRect);
}

std::expected<RecordedMovie, RecordingError> CaptureScreenRecordingEngine::stop()
{
    return m_engine.stop();
}

void CaptureScreenRecordingEngine::cancel()
{
    m_engine.cancel();
}

} // namespace tulvo
