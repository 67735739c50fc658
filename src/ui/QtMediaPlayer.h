#pragma once

// The application's MediaPlayer: Qt Multimedia (GStreamer underneath) with its own audio output.
// A file that does not loop stays loaded after its end, so a seek to the start and play() play it
// again. Seeks are handed to the backend at once, which carries them out exactly; their completion
// is reported through the main queue, after the current event. The position is read 30 times a second while
// the file plays and once more whenever it jumps (a seek, the length becoming known), never while paused.

#include "ui/MediaPlayer.h"

#include <memory>

namespace tulvo {

class MainQueue;

class QtMediaPlayer final : public MediaPlayer {
public:
    explicit QtMediaPlayer(std::shared_ptr<MainQueue> mainQueue);
    ~QtMediaPlayer() override;

    QtMediaPlayer(const QtMediaPlayer&) = delete;
    QtMediaPlayer& operator=(const QtMediaPlayer&) = delete;

    void load(const QUrl& url, bool loops, std::function<void()> onEnd) override;
    void play() override;
    void pause() override;
    void setMuted(bool muted) override;
    bool hasCurrentItem() const override;
    double duration() const override;
    double currentTime() const override;
    void seek(double seconds, std::function<void()> completion) override;
    void setPeriodicTimeObserver(double interval, std::function<void()> tick) override;
    void setVideoOutput(QObject* output) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tulvo
