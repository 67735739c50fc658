#pragma once

// A player that plays nothing: it records what the controller asks of it, and the test plays the
// platform's part by hand (the length becoming known, the clock ticking, a seek completing, the end
// of the file).

#include "media/MediaPlayer.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

namespace tulvo::testing {

class FakeMediaPlayer final : public MediaPlayer {
public:
    // What the controller asked, in order: "load <url> loops|once", "play", "pause", "muted 1|0",
    // "seek <seconds>", "observe <interval>", "unobserve", "video".
    QStringList calls;
    bool running = false;
    bool muted = false;
    bool hasItem = true;
    // Not finite until a test says the length is known, as with a file still being opened.
    double length = std::numeric_limits<double>::quiet_NaN();
    double time = 0;
    double observedInterval = 0;
    // Where the pictures go; empty: detached.
    std::function<void(const QImage&)> frameReceiver;
    bool* destroyed = nullptr;

    ~FakeMediaPlayer() override
    {
        if (destroyed) *destroyed = true;
    }

    void load(const QUrl& url, bool loops, std::function<void()> onEnd) override
    {
        calls << QStringLiteral("load %1 %2").arg(url.toString(), loops ? "loops" : "once");
        m_onEnd = std::move(onEnd);
    }
    void setFailureHandler(std::function<void()> onFailure) override { m_onFailure = std::move(onFailure); }
    void play() override
    {
        calls << QStringLiteral("play");
        running = true;
    }
    void pause() override
    {
        calls << QStringLiteral("pause");
        running = false;
    }
    void setMuted(bool value) override
    {
        calls << QStringLiteral("muted %1").arg(value ? 1 : 0);
        muted = value;
    }
    bool hasCurrentItem() const override { return hasItem; }
    double duration() const override { return length; }
    double currentTime() const override { return time; }
    void seek(double seconds, std::function<void()> completion) override
    {
        calls << QStringLiteral("seek %1").arg(seconds);
        time = seconds;
        m_seekCompletions.push_back(std::move(completion));
    }
    void setPeriodicTimeObserver(double interval, std::function<void()> tick) override
    {
        calls << (tick ? QStringLiteral("observe %1").arg(interval) : QStringLiteral("unobserve"));
        observedInterval = interval;
        m_tick = std::move(tick);
    }
    void setFrameReceiver(std::function<void(const QImage&)> receiver) override
    {
        calls << QStringLiteral("video");
        frameReceiver = std::move(receiver);
    }

    // The calls made since the last look, and forgets them.
    QStringList takeCalls() { return std::exchange(calls, {}); }
    QStringList seeks() const { return calls.filter(QStringLiteral("seek ")); }

    // The platform's side.
    void tick(double currentTime)
    {
        time = currentTime;
        if (m_tick) m_tick();
    }
    bool isObserved() const { return static_cast<bool>(m_tick); }
    // Completes the oldest seek in flight; false when there is none.
    bool completeSeek()
    {
        if (m_seekCompletions.empty()) return false;
        std::function<void()> completion = std::move(m_seekCompletions.front());
        m_seekCompletions.pop_front();
        if (completion) completion();
        return true;
    }
    std::size_t seeksInFlight() const { return m_seekCompletions.size(); }
    // Plays to the end of a file that does not loop.
    void reachEnd()
    {
        running = false;
        time = std::isfinite(length) ? length : 0;
        if (m_onEnd) m_onEnd();
    }
    bool reportsEnd() const { return static_cast<bool>(m_onEnd); }
    // The file turns out not to play (unreadable, undecodable).
    void fail()
    {
        running = false;
        if (m_onFailure) m_onFailure();
    }

private:
    std::function<void()> m_onEnd;
    std::function<void()> m_onFailure;
    std::function<void()> m_tick;
    std::deque<std::function<void()>> m_seekCompletions;
};

// Makes a new fake player each time.
class FakeMediaPlayers final : public MediaPlayerMaking {
public:
    std::unique_ptr<MediaPlayer> makePlayer() override
    {
        auto made = std::make_unique<FakeMediaPlayer>();
        lastMade = made.get();
        return made;
    }

    // The player made last, while its owner keeps it.
    FakeMediaPlayer* lastMade = nullptr;
};

} // namespace tulvo::testing
