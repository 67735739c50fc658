#pragma once

// The one controller behind every view that plays an audio or video file: it owns the player of one
// file and publishes whether playback is wanted, the position as a fraction of the length and the
// mute state.
//
// Two rules shape it:
//   - The run rule: the player plays exactly while playback is wanted (isPlaying) and both the
//     hosting window and the content inside it are visible. Hiding either pauses the player without
//     touching isPlaying, so showing it again resumes what the user wanted. During a scrubber drag
//     the player is paused whatever isPlaying says.
//   - Scrubbing: every scrubber position is remembered in one pending slot; at most one exact seek
//     is in flight, and when it completes only the newest pending position is sought.
//
// A file that does not loop ends stopped at its start (isPlaying false, progress 0). A file that
// cannot be played never yields a length: progress stays 0, play() changes only isPlaying, and
// scrubbing moves progress but seeks nothing.
//
// The view that shows the file makes one when it is first shown and drops it when it goes; the
// controller then releases the player and the file access. Main thread only.

#include "core/Lifetime.h"
#include "system/SecurityScopedFileAccess.h"
#include "media/MediaPlayer.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace tulvo {

class SettingsService;
struct InterfaceSettings;

class MediaPlayback : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(bool isMuted READ isMuted NOTIFY isMutedChanged)

public:
    // How often the position is read while the file plays: 30 times a second.
    static constexpr double kProgressInterval = 1.0 / 30.0;

    // Plays the file at `path` through `player`, reached through `fileAccess` for as long as the
    // controller lives. `muted` counts only when `canMute`; an autoplaying controller starts the
    // player at once.
    MediaPlayback(const QString& path, bool autoplay, bool muted, bool loops, bool canMute,
                  std::unique_ptr<MediaPlayer> player, const SecurityScopedFileAccess& fileAccess,
                  QObject* parent = nullptr);
    ~MediaPlayback() override;

    MediaPlayback(const MediaPlayback&) = delete;
    MediaPlayback& operator=(const MediaPlayback&) = delete;

    // For video views that show the picture.
    MediaPlayer& player() { return *m_player; }

    // Whether playback is wanted (not whether the player runs at this instant).
    bool isPlaying() const { return m_isPlaying; }
    // The position as a fraction of the length, 0...1.
    double progress() const { return m_progress; }
    // Changes only the published value; seeks nothing.
    void setProgress(double progress);
    // Seconds; 0 until the player reports a usable length.
    double duration() const { return m_duration; }
    bool isMuted() const { return m_isMuted; }
    bool canMute() const { return m_canMute; }
    bool isLooping() const { return m_loops; }

    void play();
    void pause();
    void togglePlayPause();
    // Nothing when the controller cannot mute.
    void toggleMute();

    // A scrubber drag: beginScrub() when it starts, scrub() for each new position (0...1), endScrub()
    // when it ends. A drag that began while paused leaves the player paused.
    void beginScrub();
    void scrub(double fraction);
    void endScrub();

    void setWindowVisible(bool visible);
    void setContentVisible(bool visible);

Q_SIGNALS:
    void isPlayingChanged(bool isPlaying);
    void progressChanged(double progress);
    void isMutedChanged(bool isMuted);
    // The length became known; lets the views redraw their time text while paused.
    void durationChanged(double duration);

private:
    void setPlaying(bool playing);
    void applyRunRule();
    void runPendingSeek();
    void tick();
    void reachedEnd();

    std::unique_ptr<MediaPlayer> m_player;
    // Held for the controller's life.
    SecurityScopedFileAccess::Handle m_access;
    const bool m_loops;
    const bool m_canMute;
    bool m_isPlaying = false;
    double m_progress = 0;
    double m_duration = 0;
    bool m_isMuted = false;
    bool m_isScrubbing = false;
    bool m_wasPlayingBeforeScrub = false;
    bool m_isSeekInProgress = false;
    std::optional<double> m_pendingSeekFraction;
    bool m_windowVisible = true;
    bool m_contentVisible = true;
    Lifetime m_lifetime;
};

// Whether video previews start muted, kept in the settings (InterfaceSettings::videoPreviewsMuted). Until the
// user chooses, they start muted.
namespace VideoPreviewMutePreference {
bool isMuted(const InterfaceSettings& settings);
void set(bool muted, SettingsService& settings);
} // namespace VideoPreviewMutePreference

} // namespace tulvo
