#pragma once

// The multimedia module's MediaPlayer: Qt Multimedia (GStreamer underneath) with its own audio
// output and a video sink whose frames it hands on as images.
// A file that does not loop stays loaded after its end, so a seek to the start and play() play it
// again. Seeks are handed to the backend at once, which carries them out exactly; their completion
// is reported through the main queue, after the current event. The position is read 30 times a second while
// the file plays and once more whenever it jumps (a seek, the length becoming known), never while paused.
//
// A local file is opened on the background executor, never on the main thread, and the backend
// reads it through that descriptor: whatever stands behind a clip's file name (a FIFO, a device, a
// stalled network share) cannot hold up the user interface, and only a regular file is played (as
// RegularFile::open decides). A file refused there is never loaded, like a file the backend cannot
// play. Playing and seeking asked for before the file is open take effect once it is.

#include "core/RegularFile.h"
#include "media/MediaPlayer.h"

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class BackgroundExecutor;
class MainQueue;

class QtMediaPlayer final : public MediaPlayer {
public:
    // How a local file is opened; RegularFile::open unless a test watches the opening.
    using FileOpener = std::function<std::optional<RegularFile::Descriptor>(const QString& path)>;

    // Both services must outlive the player.
    QtMediaPlayer(std::shared_ptr<MainQueue> mainQueue, std::shared_ptr<BackgroundExecutor> executor,
                  FileOpener openFile = {});
    ~QtMediaPlayer() override;

    QtMediaPlayer(const QtMediaPlayer&) = delete;
    QtMediaPlayer& operator=(const QtMediaPlayer&) = delete;

    void load(const QUrl& url, bool loops, std::function<void()> onEnd) override;
    void setFailureHandler(std::function<void()> onFailure) override;
    void play() override;
    void pause() override;
    void setMuted(bool muted) override;
    bool hasCurrentItem() const override;
    double duration() const override;
    double currentTime() const override;
    void seek(double seconds, std::function<void()> completion) override;
    void setPeriodicTimeObserver(double interval, std::function<void()> tick) override;
    void setFrameReceiver(std::function<void(const QImage&)> receiver) override;

private:
    struct Private;
    std::unique_ptr<Private> m_d;
};

} // namespace tulvo
