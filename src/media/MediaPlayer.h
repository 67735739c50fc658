#pragma once

// The platform player behind a MediaPlayback: one file, played, paused, muted and sought. The
// controller keeps its rules (when the player runs, how scrubbing turns into seeks, how the position
// becomes a fraction) above this seam, so that they run against a scripted player in tests; the
// application's players come from the multimedia module (multimedia/LoadedMultimedia.h).
//
// Main thread only. Every callback is delivered on the main thread, never from inside the call that
// registered it.

#include <QUrl>

#include <functional>
#include <memory>

class QImage;

namespace tulvo {

class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;

    // Loads the one file this player plays. A looping file repeats without a stop and never calls
    // `onEnd`; one that does not loop stops at its end, keeps the file loaded (so that a seek to the
    // start and play() play it again) and calls `onEnd`.
    virtual void load(const QUrl& url, bool loops, std::function<void()> onEnd) = 0;
    // Calls `onFailure` at most once per loaded file, when that file cannot be opened or decoded
    // (nothing of it will play); an empty function stops the calls.
    virtual void setFailureHandler(std::function<void()> onFailure) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setMuted(bool muted) = 0;

    // Whether a file is loaded.
    virtual bool hasCurrentItem() const = 0;
    // Seconds. Not finite, or 0, while the length or the position is not known.
    virtual double duration() const = 0;
    virtual double currentTime() const = 0;

    // Moves to `seconds` exactly (no tolerance either way). `completion`, when given, is called once
    // when the seek has finished or was cut short by another one.
    virtual void seek(double seconds, std::function<void()> completion) = 0;

    // Calls `tick` about every `interval` seconds while the position moves, and when it jumps (a
    // seek, the length becoming known). An empty `tick` stops the calls.
    virtual void setPeriodicTimeObserver(double interval, std::function<void()> tick) = 0;

    // Hands each picture of a video file to `receiver` as it is shown (a null image when there is
    // none); an empty receiver detaches the picture.
    virtual void setFrameReceiver(std::function<void(const QImage&)> receiver) = 0;

protected:
    MediaPlayer() = default;
    MediaPlayer(const MediaPlayer&) = default;
    MediaPlayer& operator=(const MediaPlayer&) = default;
};

// Makes a new player each time it is asked; none where the build or the machine has no player.
class MediaPlayerMaking {
public:
    virtual ~MediaPlayerMaking() = default;
    virtual std::unique_ptr<MediaPlayer> makePlayer() = 0;
};

} // namespace tulvo
