#pragma once

// A video pin's content: the image pin's view over the movie's first frame, with the movie playing on
// top of it once the player hands over pictures. The playback comes from makePlayback(): it starts by
// itself, muted and looping, and the view's picture keeps it paused while the pin's window is hidden
// or minimised (X11 tells us nothing reliable about windows covered by others, so a covered pin keeps
// playing). A click pauses or resumes it.
//
// A movie that cannot be played (the file is gone or unreadable, or this system has no player) leaves
// the first frame still, with one line across its bottom saying why; such a pin has no playback, so
// nothing toggles on a click and no transport controls are offered.
//
// GUI thread only.

#include "pinimage/PinnedImageView.h"

#include <QString>

#include <memory>

namespace tulvo {

class MediaPlayback;
class MediaPlayerMaking;
class SecurityScopedFileAccess;

class PinnedVideoView final : public PinnedImageView {
    Q_OBJECT

public:
    // Why a pin's movie does not play.
    enum class Problem {
        none,
        // Missing, not a regular file, or not readable by us.
        unreadableFile,
        // This build or machine has no media player.
        noPlayer,
    };

    struct Playback {
        // Set exactly when `problem` is none.
        std::unique_ptr<MediaPlayback> playback;
        Problem problem = Problem::none;
    };

    // The message's margin from the pin's edges and its padding.
    static constexpr int kNoticeMargin = 8;
    static constexpr int kNoticePadding = 6;

    // The playback of the movie at `path`: playing at once, muted, looping and allowed to unmute.
    // The file is looked at (never opened) first, so a pin whose movie went away says so instead of
    // waiting for pictures that never come. Without `players` or `fileAccess` there is no player.
    static Playback makePlayback(const QString& path, MediaPlayerMaking* players,
                                 const SecurityScopedFileAccess* fileAccess);
    // The localization key of the line shown for `problem`; empty for none.
    static QString messageKey(Problem problem);

    // Shows `poster` with `playback` (not owned; none when `problem` says why) over it. See
    // PinnedImageView for the rest.
    PinnedVideoView(const QImage& poster, MediaPlayback* playback, Problem problem, bool showsShadow,
                    PinnedImageSessionController& sessionController, const PinnedImageViewServices& services,
                    Callbacks callbacks, QWidget* parent = nullptr);
    ~PinnedVideoView() override;

    Problem problem() const { return m_problem; }
    // The line shown over the still; empty while the movie can play.
    QString message() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Notice;

    void placeNotice();

    Problem m_problem;
    Notice* m_notice = nullptr;
};

} // namespace tulvo
