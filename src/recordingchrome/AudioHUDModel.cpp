#include "recordingchrome/AudioHUDModel.h"

#include <utility>

namespace tulvo {

namespace {

std::function<void()> orNothing(std::function<void()> action)
{
    if (action) return action;
    return [] {};
}

} // namespace

AudioHUDModel::AudioHUDModel(QObject* parent)
    : QObject(parent), m_onPause(orNothing({})), m_onStop(orNothing({})), m_onDiscard(orNothing({}))
{
}

void AudioHUDModel::setElapsed(double seconds)
{
    if (seconds == m_elapsed) return;
    m_elapsed = seconds;
    Q_EMIT changed();
}

void AudioHUDModel::setPaused(bool paused)
{
    const bool levelDrops = paused && m_audioLevel != 0;
    if (paused == m_isPaused && !levelDrops) return;
    m_isPaused = paused;
    if (paused) m_audioLevel = 0;
    Q_EMIT changed();
}

void AudioHUDModel::setAudioLevel(double level)
{
    if (level == m_audioLevel) return;
    m_audioLevel = level;
    Q_EMIT changed();
}

void AudioHUDModel::setActions(std::function<void()> onPause, std::function<void()> onStop,
                               std::function<void()> onDiscard)
{
    m_onPause = orNothing(std::move(onPause));
    m_onStop = orNothing(std::move(onStop));
    m_onDiscard = orNothing(std::move(onDiscard));
}

} // namespace tulvo
