#include "ui/QtMediaPlayer.h"

#include "core/Lifetime.h"
#include "core/MainQueue.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTimer>

#include <cmath>

namespace tulvo {

struct QtMediaPlayer::Private {
    // Declared first so that it goes last: the player's signals reach the members below.
    QObject context;
    QMediaPlayer player;
    QAudioOutput audio;
    // Frame ticks for the transport bar's progress while playing, not a wait: a QTimer.
    QTimer ticker;
    std::function<void()> onEnd;
    std::function<void()> tick;
    std::shared_ptr<MainQueue> mainQueue;
    Lifetime lifetime; // last: ends first, so no seek completion arrives once the player is gone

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

QtMediaPlayer::QtMediaPlayer(std::shared_ptr<MainQueue> mainQueue) : d(std::make_unique<Private>())
{
    d->mainQueue = std::move(mainQueue);
    d->player.setAudioOutput(&d->audio);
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
    d->player.stop();
}

void QtMediaPlayer::load(const QUrl& url, bool loops, std::function<void()> onEnd)
{
    d->onEnd = loops ? std::function<void()>() : std::move(onEnd);
    d->player.setLoops(loops ? QMediaPlayer::Infinite : QMediaPlayer::Once);
    d->player.setSource(url);
}

void QtMediaPlayer::play()
{
    d->player.play();
}

void QtMediaPlayer::pause()
{
    d->player.pause();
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
    d->player.setPosition(std::llround(std::max(seconds, 0.0) * 1000.0));
    if (completion) d->mainQueue->async(d->lifetime, std::move(completion));
}

void QtMediaPlayer::setPeriodicTimeObserver(double interval, std::function<void()> tick)
{
    d->tick = std::move(tick);
    d->ticker.setInterval(std::max(1, static_cast<int>(std::lround(interval * 1000.0))));
    d->updateTicker();
}

void QtMediaPlayer::setVideoOutput(QObject* output)
{
    d->player.setVideoOutput(output);
}

} // namespace tulvo
