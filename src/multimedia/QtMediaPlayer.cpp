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
    std::function<void()> onFailure;
    // The file loaded last was reported as failed.
    bool failureReported = false;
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

    // The file loaded last will not play: said once per file, from the main queue (the backend may
    // report it from inside a call of ours), and not once another file is loaded.
    void failed()
    {
        if (failureReported) return;
        failureReported = true;
        mainQueue->async(lifetime, [this, generation = loadGeneration] {
            if (generation == loadGeneration && onFailure) onFailure();
        });
    }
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
    : m_d(std::make_unique<Private>())
{
    m_d->mainQueue = std::move(mainQueue);
    m_d->executor = std::move(executor);
    m_d->openFile = openFile ? std::move(openFile) : FileOpener(RegularFile::open);
    m_d->player.setAudioOutput(&m_d->audio);
    QObject::connect(&m_d->sink, &QVideoSink::videoFrameChanged, &m_d->context,
                     [this](const QVideoFrame& frame) {
                         if (m_d->frameReceiver)
                             m_d->frameReceiver(frame.isValid() ? frame.toImage() : QImage());
                     });
    m_d->ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_d->ticker, &QTimer::timeout, &m_d->context, [this] { m_d->tickIfObserved(); });
    QObject::connect(&m_d->player, &QMediaPlayer::playbackStateChanged, &m_d->context, [this] {
        m_d->updateTicker();
        // The last position of a run (a pause, the end) is read too.
        m_d->tickIfObserved();
    });
    QObject::connect(&m_d->player, &QMediaPlayer::durationChanged, &m_d->context,
                     [this] { m_d->tickIfObserved(); });
    QObject::connect(&m_d->player, &QMediaPlayer::positionChanged, &m_d->context, [this] {
        // While playing the ticker reads the position; otherwise a change is a jump.
        if (m_d->player.playbackState() != QMediaPlayer::PlayingState) m_d->tickIfObserved();
    });
    QObject::connect(&m_d->player, &QMediaPlayer::mediaStatusChanged, &m_d->context,
                     [this](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::EndOfMedia && m_d->onEnd) m_d->onEnd();
                         if (status == QMediaPlayer::InvalidMedia) m_d->failed();
                     });
    QObject::connect(&m_d->player, &QMediaPlayer::errorOccurred, &m_d->context,
                     [this](QMediaPlayer::Error error) {
                         if (error != QMediaPlayer::NoError) m_d->failed();
                     });
}

QtMediaPlayer::~QtMediaPlayer()
{
    // Nothing reaches the callbacks while the player winds down.
    QObject::disconnect(&m_d->player, nullptr, &m_d->context, nullptr);
    QObject::disconnect(&m_d->sink, nullptr, &m_d->context, nullptr);
    m_d->player.stop();
    m_d->player.setVideoOutput(nullptr);
    // The backend lets go of the opened file before it is closed.
    m_d->player.setSource(QUrl());
}

void QtMediaPlayer::setFailureHandler(std::function<void()> onFailure)
{
    m_d->onFailure = std::move(onFailure);
}

void QtMediaPlayer::load(const QUrl& url, bool loops, std::function<void()> onEnd)
{
    m_d->onEnd = loops ? std::function<void()>() : std::move(onEnd);
    m_d->player.setLoops(loops ? QMediaPlayer::Infinite : QMediaPlayer::Once);
    // The backend lets go of the earlier file before it is closed.
    m_d->player.setSource(QUrl());
    m_d->device.reset();
    const std::uint64_t generation = ++m_d->loadGeneration;
    m_d->failureReported = false;
    if (!url.isLocalFile()) {
        m_d->opening = false;
        m_d->player.setSource(url);
        return;
    }
    m_d->opening = true;
    // Shared, so that a descriptor whose answer is dropped (the player gone first) is still closed.
    using Opened = std::shared_ptr<const RegularFile::Descriptor>;
    auto opened =
        onMainThread<Opened>(m_d->mainQueue, m_d->lifetime, [this, url, generation](const Opened& file) {
            if (generation != m_d->loadGeneration) return;
            m_d->opening = false;
            // The backend reads through a descriptor of its own; a refused file is never loaded.
            const int fd = file ? ::fcntl(file->fd(), F_DUPFD_CLOEXEC, 0) : -1;
            if (fd < 0) {
                m_d->failed();
                return;
            }
            auto device = std::make_unique<QFile>();
            if (!device->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
                ::close(fd);
                m_d->failed();
                return;
            }
            m_d->device = std::move(device);
            m_d->player.setSourceDevice(m_d->device.get(), url);
            if (m_d->pendingPosition)
                m_d->player.setPosition(*std::exchange(m_d->pendingPosition, std::nullopt));
            if (m_d->playWanted) m_d->player.play();
        });
    m_d->executor->post([openFile = m_d->openFile, path = url.toLocalFile(), opened = std::move(opened)] {
        std::optional<RegularFile::Descriptor> file = openFile(path);
        opened(file ? std::make_shared<const RegularFile::Descriptor>(std::move(*file)) : Opened());
    });
}

void QtMediaPlayer::play()
{
    m_d->playWanted = true;
    if (!m_d->opening) m_d->player.play();
}

void QtMediaPlayer::pause()
{
    m_d->playWanted = false;
    if (!m_d->opening) m_d->player.pause();
}

void QtMediaPlayer::setMuted(bool muted)
{
    m_d->audio.setMuted(muted);
}

bool QtMediaPlayer::hasCurrentItem() const
{
    return !m_d->player.source().isEmpty();
}

double QtMediaPlayer::duration() const
{
    return static_cast<double>(m_d->player.duration()) / 1000.0;
}

double QtMediaPlayer::currentTime() const
{
    return static_cast<double>(m_d->player.position()) / 1000.0;
}

void QtMediaPlayer::seek(double seconds, std::function<void()> completion)
{
    // Milliseconds are the finest position the player takes.
    const qint64 position = std::llround(std::max(seconds, 0.0) * 1000.0);
    if (m_d->opening)
        m_d->pendingPosition = position;
    else
        m_d->player.setPosition(position);
    if (completion) m_d->mainQueue->async(m_d->lifetime, std::move(completion));
}

void QtMediaPlayer::setPeriodicTimeObserver(double interval, std::function<void()> tick)
{
    m_d->tick = std::move(tick);
    m_d->ticker.setInterval(std::max(1, static_cast<int>(std::lround(interval * 1000.0))));
    m_d->updateTicker();
}

void QtMediaPlayer::setFrameReceiver(std::function<void(const QImage&)> receiver)
{
    m_d->frameReceiver = std::move(receiver);
    // Without a receiver the backend makes no pictures at all.
    m_d->player.setVideoOutput(m_d->frameReceiver ? &m_d->sink : nullptr);
}

} // namespace tulvo
