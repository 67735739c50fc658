#include "recordingchrome/AudioPreviewPlayer.h"

#include "core/MainQueue.h"

#include <utility>

namespace tulvo {

AudioPreviewPlayer::AudioPreviewPlayer(MediaPlayerMaking& players, const SecurityScopedFileAccess& fileAccess,
                                       std::shared_ptr<MainQueue> mainQueue, QObject* parent)
    : QObject(parent), m_players(players), m_fileAccess(fileAccess), m_mainQueue(std::move(mainQueue))
{
}

AudioPreviewPlayer::~AudioPreviewPlayer()
{
    m_lifetime.end();
    // The access of a file still playing is closed; nobody is told any more.
    const QSignalBlocker quiet(this);
    stop();
}

void AudioPreviewPlayer::toggle(const QUrl& url)
{
    if (isPlaying(url))
        stop();
    else
        play(url);
}

void AudioPreviewPlayer::stopIfPlaying(const QUrl& url)
{
    if (isPlaying(url)) stop();
}

void AudioPreviewPlayer::play(const QUrl& url)
{
    stop();
    SecurityScopedFileAccess::Handle access = m_fileAccess.begin({url.toLocalFile()});
    ++m_accessesOpened;
    const std::vector<QUrl> urls = access.urls();
    const QUrl file = urls.empty() ? url : urls.front();

    std::unique_ptr<MediaPlayer> player = m_players.makePlayer();
    if (!player) {
        access.stop();
        ++m_accessesStopped;
        return;
    }
    const std::uint64_t generation = ++m_generation;
    // The end of the file, or a file that turns out not to play. Never handled inside the player's
    // own call: the player goes with stop().
    const auto ended = [this, generation, queue = m_mainQueue] {
        queue->async(m_lifetime, [this, generation] { finished(generation); });
    };
    player->setFailureHandler(ended);
    player->load(file, false, ended);
    player->play();
    m_player = std::move(player);
    m_access = std::move(access);
    m_playingURL = url;
    Q_EMIT playingURLChanged(url);
}

void AudioPreviewPlayer::stop()
{
    if (m_player) {
        m_player->pause();
        m_player.reset();
    }
    if (m_access) {
        ++m_accessesStopped;
        m_access->stop();
        m_access.reset();
    }
    m_playingURL.reset();
    Q_EMIT playingURLChanged(QUrl());
}

void AudioPreviewPlayer::finished(std::uint64_t generation)
{
    if (generation == m_generation && m_player) stop();
}

} // namespace tulvo
