#include "multimedia/QtMediaPlayer.h"

#include "core/BackgroundExecutor.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <cmath>
#include <cstdint>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace tulvo {

struct QtMediaPlayer::Private {
    // Declared first so that it goes last: the player's signals reach the members below.
    QObject context;
    QMediaPlayer player;
    QAudioOutput audio;
    // The pictures, handed on as images while a receiver is set.
    QVideoSink sink;
    std::function<void(const QImage&)> frameReceiver;
    // Frame ticks for the transport bar's progress while playing, not a wait: a QTimer.
    QTimer ticker;
    std::function<void()> onEnd;
    std::function<void()> tick;
    std::shared_ptr<MainQueue> mainQueue;
    std::shared_ptr<BackgroundExecutor> executor;
    FileOpener openFile;
    // The opened file the backend reads; replaced with each load.
    std::unique_ptr<QFile> device;
    // Counts the loads, so that a file opened for an earlier one is not taken.
    std::uint64_t loadGeneration = 0;
    // While a file is being opened: whether to play once it is, and where to start.
    bool opening = false;
    bool playWanted = false;
    std::optional<qint64> pendingPosition;
    Lifetime
        lifetime; // last: ends first, so no seek completion or opened file arrives once the player is gone

    void tickIfObserved()
    {
        if (tick) tick();
    }
    void updateTicker()
    {
        if (tick && player.playbackState() == QMediaPlayer::PlayingState) {
            if (!ticker.isActive()) ticker.start();
        } else {
            ticker.stop();
        }
    }
};

QtMediaPlayer::QtMediaPlayer(std::shared_ptr<MainQueue> mainQueue,
                             std::shared_ptr<BackgroundExecutor> executor, FileOpener openFile)
    : d(std::make_unique<Private>())
{
    d->mainQueue = std::move(mainQueue);
    d->executor = std::move(executor);
    d->openFile = openFile ? std::move(openFile) : FileOpener(RegularFile::open);
    d->player.setAudioOutput(&d->audio);
    QObject::connect(&d->sink, &QVideoSink::videoFrameChanged, &d->context, [this](const QVideoFrame& frame) {
        if (d->frameReceiver) d->frameReceiver(frame.isValid() ? frame.toImage() : QImage());
    });
    d->ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&d->ticker, &QTimer::timeout, &d->context, [this] { d->tickIfObserved(); });
    QObject::connect(&d->player, &QMediaPlayer::playbackStateChanged, &d->context, [this] {
        d->updateTicker();
        // The last position of a run (a pause, the end) is read too.
        d->tickIfObserved();
    });
    QObject::connect(&d->player, &QMediaPlayer::durationChanged, &d->context,
                     [this] { d->tickIfObserved(); });
    QObject::connect(&d->player, &QMediaPlayer::positionChanged, &d->context, [this] {
        // While playing the ticker reads the position; otherwise a change is a jump.
        if (d->player.playbackState() != QMediaPlayer::PlayingState) d->tickIfObserved();
    });
    QObject::connect(&d->player, &QMediaPlayer::mediaStatusChanged, &d->context,
                     [this](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::EndOfMedia && d->onEnd) d->onEnd();
                     });
}

QtMediaPlayer::~QtMediaPlayer()
{
    // Nothing reaches the callbacks while the player winds down.
    QObject::disconnect(&d->player, nullptr, &d->context, nullptr);
    QObject::disconnect(&d->sink, nullptr, &d->context, nullptr);
    d->player.stop();
    d->player.setVideoOutput(nullptr);
    // The backend lets go of the opened file before it is closed.
    d->player.setSource(QUrl());
}

void QtMediaPlayer::load(const QUrl& url, bool loops, std::function<void()> onEnd)
{
    d->onEnd = loops ? std::function<void()>() : std::move(onEnd);
    d->player.setLoops(loops ? QMediaPlayer::Infinite : QMediaPlayer::Once);
    // The backend lets go of the earlier file before it is closed.
    d->player.setSource(QUrl());
    d->device.reset();
    const std::uint64_t generation = ++d->loadGeneration;
    if (!url.isLocalFile()) {
        d->opening = false;
        d->player.setSource(url);
        return;
    }
    d->opening = true;
    // Shared, so that a descriptor whose answer is dropped (the player gone first) is still closed.
    using Opened = std::shared_ptr<const RegularFile::Descriptor>;
    auto opened =
        onMainThread<Opened>(d->mainQueue, d->lifetime, [this, url, generation](const Opened& file) {
            if (generation != d->loadGeneration) return;
            d->opening = false;
            // The backend reads through a descriptor of its own; a refused file is never loaded.
            const int fd = file ? ::fcntl(file->fd(), F_DUPFD_CLOEXEC, 0) : -1;
            if (fd < 0) return;
            auto device = std::make_unique<QFile>();
            if (!device->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
                ::close(fd);
                return;
            }
            d->device = std::move(device);
            d->player.setSourceDevice(d->device.get(), url);
            if (d->pendingPosition) d->player.setPosition(*std::exchange(d->pendingPosition, std::nullopt));
            if (d->playWanted) d->player.play();
        });
    d->executor->post([openFile = d->openFile, path = url.toLocalFile(), opened = std::move(opened)] {
        std::optional<RegularFile::Descriptor> file = openFile(path);
        opened(file ? std::make_shared<const RegularFile::Descriptor>(std::move(*file)) : Opened());
    });
}

void QtMediaPlayer::play()
{
    d->playWanted = true;
    if (!d->opening) d->player.play();
}

void QtMediaPlayer::pause()
{
    d->playWanted = false;
    if (!d->opening) d->player.pause();
}

void QtMediaPlayer::setMuted(bool muted)
{
    d->audio.setMuted(muted);
}

bool QtMediaPlayer::hasCurrentItem() const
{
    return !d->player.source().isEmpty();
}

double QtMediaPlayer::duration() const
{
    return static_cast<double>(d->player.duration()) / 1000.0;
}

double QtMediaPlayer::currentTime() const
{
    return static_cast<double>(d->player.position()) / 1000.0;
}

void QtMediaPlayer::seek(double seconds, std::function<void()> completion)
{
    // Milliseconds are the finest position the player takes.
    const qint64 position = std::llround(std::max(seconds, 0.0) * 1000.0);
    if (d->opening)
        d->pendingPosition = position;
    else
        d->player.setPosition(position);
    if (completion) d->mainQueue->async(d->lifetime, std::move(completion));
}

void QtMediaPlayer::setPeriodicTimeObserver(double interval, std::function<void()> tick)
{
    d->tick = std::move(tick);
    d->ticker.setInterval(std::max(1, static_cast<int>(std::lround(interval * 1000.0))));
    d->updateTicker();
}

void QtMediaPlayer::setFrameReceiver(std::function<void(const QImage&)> receiver)
{
    d->frameReceiver = std::move(receiver);
    // Without a receiver the backend makes no pictures at all.
    d->player.setVideoOutput(d->frameReceiver ? &d->sink : nullptr);
}

} // namespace tulvo
