#include "ui/MediaPlayback.h"

#include "settings/SettingsService.h"
#include "ui/InterfaceSettings.h"

#include <algorithm>
#include <cmath>

namespace tulvo {

MediaPlayback::MediaPlayback(const QString& path, bool autoplay, bool muted, bool loops, bool canMute,
                             std::unique_ptr<MediaPlayer> player, const SecurityScopedFileAccess& fileAccess,
                             QObject* parent)
    : QObject(parent), m_player(std::move(player)), m_loops(loops), m_canMute(canMute),
      m_isMuted(canMute && muted)
{
    m_access = fileAccess.begin({path});
    const std::vector<QUrl> urls = m_access.urls();
    const QUrl url = urls.empty() ? QUrl::fromLocalFile(path) : urls.front();

    m_player->setMuted(m_isMuted);
    m_isPlaying = autoplay;
    if (loops) {
        m_player->load(url, true, {});
    } else {
        m_player->load(url, false, m_lifetime.bind([this] { reachedEnd(); }));
    }
    m_player->setPeriodicTimeObserver(kProgressInterval, m_lifetime.bind([this] { tick(); }));
    if (autoplay) m_player->play();
}

MediaPlayback::~MediaPlayback()
{
    m_lifetime.end();
    m_player->setPeriodicTimeObserver(kProgressInterval, {});
    m_player.reset();
    m_access.stop();
}

void MediaPlayback::setProgress(double progress)
{
    if (m_progress == progress) return;
    m_progress = progress;
    Q_EMIT progressChanged(progress);
}

void MediaPlayback::setPlaying(bool playing)
{
    if (m_isPlaying == playing) return;
    m_isPlaying = playing;
    Q_EMIT isPlayingChanged(playing);
}

void MediaPlayback::play()
{
    setPlaying(true);
    applyRunRule();
}

void MediaPlayback::pause()
{
    setPlaying(false);
    applyRunRule();
}

void MediaPlayback::togglePlayPause()
{
    if (m_isPlaying) {
        pause();
    } else {
        play();
    }
}

void MediaPlayback::toggleMute()
{
    if (!m_canMute) return;
    m_isMuted = !m_isMuted;
    m_player->setMuted(m_isMuted);
    Q_EMIT isMutedChanged(m_isMuted);
}

void MediaPlayback::beginScrub()
{
    m_isScrubbing = true;
    m_wasPlayingBeforeScrub = m_isPlaying;
    m_player->pause();
}

void MediaPlayback::scrub(double fraction)
{
    setProgress(fraction);
    m_pendingSeekFraction = fraction;
    if (!m_isSeekInProgress) runPendingSeek();
}

void MediaPlayback::endScrub()
{
    m_isScrubbing = false;
    if (m_wasPlayingBeforeScrub) applyRunRule();
}

void MediaPlayback::setWindowVisible(bool visible)
{
    if (m_windowVisible == visible) return;
    m_windowVisible = visible;
    applyRunRule();
}

void MediaPlayback::setContentVisible(bool visible)
{
    if (m_contentVisible == visible) return;
    m_contentVisible = visible;
    applyRunRule();
}

void MediaPlayback::applyRunRule()
{
    if (m_isPlaying && m_windowVisible && m_contentVisible) {
        m_player->play();
    } else {
        m_player->pause();
    }
}

void MediaPlayback::runPendingSeek()
{
    // Before the length is known a position cannot be turned into a time: it stays pending.
    if (!m_pendingSeekFraction || !(m_duration > 0)) return;
    const double fraction = *m_pendingSeekFraction;
    m_pendingSeekFraction.reset();
    m_isSeekInProgress = true;
    m_player->seek(fraction * m_duration, m_lifetime.bind([this] {
        m_isSeekInProgress = false;
        if (m_pendingSeekFraction) runPendingSeek();
    }));
}

void MediaPlayback::tick()
{
    // The scrubber owns the position while it is dragged.
    if (m_isScrubbing || !m_player->hasCurrentItem()) return;
    const double duration = m_player->duration();
    if (std::isfinite(duration) && duration > 0 && duration != m_duration) {
        m_duration = duration;
        Q_EMIT durationChanged(duration);
    }
    if (!(m_duration > 0)) return;
    const double time = m_player->currentTime();
    if (!std::isfinite(time)) return;
    setProgress(std::min(std::max(time / m_duration, 0.0), 1.0));
}

void MediaPlayback::reachedEnd()
{
    setPlaying(false);
    setProgress(0);
    m_player->seek(0, {});
}

bool VideoPreviewMutePreference::isMuted(const InterfaceSettings& settings)
{
    return settings.videoPreviewsMuted;
}

void VideoPreviewMutePreference::set(bool muted, SettingsService& settings)
{
    settings.set(&InterfaceSettings::videoPreviewsMuted, muted);
}

} // namespace tulvo
