#pragma once

// Plays one audio file at a time for a quick listen, and stops it: the play button of an audio
// capture card toggles its file and shows its state from isPlaying(). Every playback opens access to
// its file first and closes it when playback ends, whatever the way it ends (stop, another file, the
// end of the file, a file that cannot be opened or decoded, a player that cannot be made). A file
// that cannot be played ends silently in the idle state with its access closed.
//
// The end or failure of a file stops playback from the next turn of the main queue; one reported by
// a player that has since been replaced stops nothing.
//
// The application makes one and hands it to the capture card. Main thread only.

#include "core/Lifetime.h"
#include "media/MediaPlayer.h"
#include "system/SecurityScopedFileAccess.h"

#include <QObject>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <optional>

namespace tulvo {

class MainQueue;

class AudioPreviewPlayer final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl playingURL READ playingURL NOTIFY playingURLChanged)

public:
    // `players`, `fileAccess` and `mainQueue` must outlive the player.
    AudioPreviewPlayer(MediaPlayerMaking& players, const SecurityScopedFileAccess& fileAccess,
                       std::shared_ptr<MainQueue> mainQueue, QObject* parent = nullptr);
    ~AudioPreviewPlayer() override;

    // The file as the caller named it while it plays; empty otherwise.
    QUrl playingURL() const { return m_playingURL.value_or(QUrl()); }
    bool isPlaying(const QUrl& url) const { return m_playingURL && *m_playingURL == url; }

    // Stops `url` when it plays, else plays it.
    void toggle(const QUrl& url);
    // Stops `url` when it plays; nothing else.
    void stopIfPlaying(const QUrl& url);
    // Stops whatever plays, then plays `url`.
    void play(const QUrl& url);
    // Stops playback and closes the access. Announces the (empty) playing file every time.
    void stop();

    // Accesses opened and closed since the player was made: equal while nothing plays, one apart
    // while a file plays.
    std::int64_t accessesOpened() const { return m_accessesOpened; }
    std::int64_t accessesStopped() const { return m_accessesStopped; }

Q_SIGNALS:
    void playingURLChanged(const QUrl& playingURL);

private:
    void finished(std::uint64_t generation);

    MediaPlayerMaking& m_players;
    const SecurityScopedFileAccess& m_fileAccess;
    std::shared_ptr<MainQueue> m_mainQueue;
    std::unique_ptr<MediaPlayer> m_player;
    std::optional<SecurityScopedFileAccess::Handle> m_access;
    std::optional<QUrl> m_playingURL;
    std::int64_t m_accessesOpened = 0;
    std::int64_t m_accessesStopped = 0;
    // Counts playbacks, so that the end of an earlier one is told from the current one's.
    std::uint64_t m_generation = 0;
    Lifetime m_lifetime;
};

} // namespace tulvo
