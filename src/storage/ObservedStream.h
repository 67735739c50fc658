#pragma once

// A database observation handed to its consumer, in one of two ways:
//
// - observeAsStream: an AsyncStream for a consumer on a background thread of its own. The fetch's
//   first result and a fresh one after every commit that changed what it read, in order and
//   unbounded. A failing fetch ends the stream (the error is dropped); ending the stream from the
//   consumer's side stops the observation.
// - observeOnMainQueue: the same results handed to a handler on the main queue while the returned
//   subscription lives. The re-reads run on the pool's observation executor; nothing waits for
//   changes. A result the main thread has not taken yet is replaced by a newer one. A failing fetch
//   is logged (its code only: a message may quote a search) and hands nothing over; the observation
//   reads again after the next commit, so a live list outlasts a passing failure.

#include "core/AsyncStream.h"
#include "core/Lifetime.h"
#include "core/MainQueue.h"
#include "core/Subscription.h"
#include "storage/Database.h"
#include "storage/StorageDiagnostics.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace tulvo {

template <typename T>
AsyncStream<T> observeAsStream(db::Pool& pool, std::function<db::Result<T>(db::Connection&)> fetch)
{
    auto [stream, continuation] = AsyncStream<T>::makeStream();
    auto observation = std::make_shared<db::Observation>(pool.observe<T>(
        std::move(fetch), [continuation](T value) { continuation.yield(std::move(value)); },
        [continuation](const db::Error&) { continuation.finish(); }));
    continuation.onTermination(
        [observation](typename AsyncStream<T>::Termination) { observation->cancel(); });
    return std::move(stream);
}

namespace observed_stream_detail {

// Carries the newest result from the observation's thread to the main queue: at most one hop is
// queued at a time, and it takes whatever is newest when it runs.
template <typename T> class MainQueueDelivery : public std::enable_shared_from_this<MainQueueDelivery<T>> {
public:
    MainQueueDelivery(MainQueue& mainQueue, std::function<void(T)> handler)
        : m_mainQueue(mainQueue), m_handler(std::move(handler))
    {
    }

    void offer(T value)
    {
        {
            std::lock_guard lock(m_mutex);
            m_latest = std::move(value);
            if (m_hopQueued) return;
            m_hopQueued = true;
        }
        m_mainQueue.async(m_lifetime, [self = this->shared_from_this()] { self->handOver(); });
    }

    // Nothing is handed over once this returns (on the main thread: after the running handler).
    void end() { m_lifetime.end(); }

private:
    void handOver()
    {
        std::optional<T> value;
        {
            std::lock_guard lock(m_mutex);
            value = std::exchange(m_latest, std::nullopt);
            m_hopQueued = false;
        }
        if (value && m_handler) m_handler(std::move(*value));
    }

    MainQueue& m_mainQueue;
    std::function<void(T)> m_handler;
    std::mutex m_mutex;
    std::optional<T> m_latest;
    bool m_hopQueued = false;
    Lifetime m_lifetime; // last: ends first
};

} // namespace observed_stream_detail

template <typename T>
Subscription observeOnMainQueue(db::Pool& pool, std::function<db::Result<T>(db::Connection&)> fetch,
                                MainQueue& mainQueue, std::function<void(T)> handler)
{
    auto delivery =
        std::make_shared<observed_stream_detail::MainQueueDelivery<T>>(mainQueue, std::move(handler));
    auto observation = std::make_shared<db::Observation>(pool.observe<T>(
        std::move(fetch), [delivery](T value) { delivery->offer(std::move(value)); },
        [](const db::Error& error) {
            StorageDiagnostics::log([&] {
                return QStringLiteral("observation read FAILED [domain=") + db::Error::domain() +
                       QStringLiteral(" code=") + QString::number(error.code) +
                       QStringLiteral("]; it reads again after the next change");
            });
        },
        db::AfterFailedRead::readAfterCommit));
    return Subscription([observation, delivery] {
        observation->cancel();
        delivery->end();
    });
}

} // namespace tulvo
