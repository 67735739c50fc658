#pragma once

// A thread-safe stream of values from one producer to one consumer, with unbounded buffering.
// next() blocks, so the consumer is a background thread of its own; a consumer on the main thread
// takes a main-queue observation instead (see ClipStore::observe) and keeps no thread waiting.
//
// The producer holds a Continuation: yield() appends a value, finish() ends the stream after the
// buffered values. The consumer holds the AsyncStream: next() blocks for the next value and gives
// nothing once the stream has ended. A consumer that cancels, or releases its stream, ends the
// producer's work through the termination handler the producer installed. Releasing the last copy
// of the Continuation finishes the stream, so a consumer never waits on a producer that is gone.
//
// The termination handler runs exactly once, on the thread that ends the stream. It must not hold
// the stream's own Continuation, or the two keep each other alive until the stream ends.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace tulvo {

template <typename T> class AsyncStream {
public:
    enum class Termination { finished, cancelled };

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<T> buffer;
        bool terminated = false;
        Termination ending = Termination::finished;
        std::function<void(Termination)> onTermination;

        void terminate(Termination how)
        {
            std::function<void(Termination)> handler;
            {
                std::lock_guard lock(mutex);
                if (how == Termination::cancelled) buffer.clear();
                if (terminated) return;
                terminated = true;
                ending = how;
                handler = std::move(onTermination);
                onTermination = nullptr;
            }
            changed.notify_all();
            if (handler) handler(how);
        }
    };

    // Finishes the stream when the last copy of the Continuation goes away.
    struct ProducerHandle {
        std::shared_ptr<State> state;
        explicit ProducerHandle(std::shared_ptr<State> s) : state(std::move(s)) {}
        ~ProducerHandle() { state->terminate(Termination::finished); }
        ProducerHandle(const ProducerHandle&) = delete;
        ProducerHandle& operator=(const ProducerHandle&) = delete;
    };

public:
    // The producer side; copies share the same stream.
    class Continuation {
    public:
        // Buffers the value; false (and the value is dropped) once the stream has ended.
        bool yield(T value) const
        {
            State& state = *m_handle->state;
            {
                std::lock_guard lock(state.mutex);
                if (state.terminated) return false;
                state.buffer.push_back(std::move(value));
            }
            state.changed.notify_one();
            return true;
        }

        // Ends the stream; the consumer still receives what is buffered.
        void finish() const { m_handle->state->terminate(Termination::finished); }

        // Installs the action that stops the producer's work. Runs at once when the stream has
        // already ended.
        void onTermination(std::function<void(Termination)> handler) const
        {
            State& state = *m_handle->state;
            Termination ending;
            {
                std::lock_guard lock(state.mutex);
                if (!state.terminated) {
                    state.onTermination = std::move(handler);
                    return;
                }
                ending = state.ending;
            }
            if (handler) handler(ending);
        }

        bool isTerminated() const
        {
            State& state = *m_handle->state;
            std::lock_guard lock(state.mutex);
            return state.terminated;
        }

    private:
        friend class AsyncStream;
        explicit Continuation(std::shared_ptr<ProducerHandle> handle) : m_handle(std::move(handle)) {}
        std::shared_ptr<ProducerHandle> m_handle;
    };

    static std::pair<AsyncStream, Continuation> makeStream()
    {
        auto state = std::make_shared<State>();
        return {AsyncStream(state), Continuation(std::make_shared<ProducerHandle>(state))};
    }

    // A stream that delivers the given values and then ends.
    static AsyncStream of(std::initializer_list<T> values)
    {
        auto [stream, continuation] = makeStream();
        for (const T& value : values)
            continuation.yield(value);
        continuation.finish();
        return std::move(stream);
    }

    AsyncStream(AsyncStream&& other) noexcept : m_state(std::exchange(other.m_state, nullptr)) {}
    AsyncStream& operator=(AsyncStream&& other) noexcept
    {
        if (this != &other) {
            cancel();
            m_state = std::exchange(other.m_state, nullptr);
        }
        return *this;
    }
    AsyncStream(const AsyncStream&) = delete;
    AsyncStream& operator=(const AsyncStream&) = delete;

    // Releasing the stream cancels it.
    ~AsyncStream() { cancel(); }

    // Blocks until a value arrives; nothing once the stream has ended and its buffer is drained.
    std::optional<T> next()
    {
        if (!m_state) return std::nullopt;
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait(lock, [&] { return !m_state->buffer.empty() || m_state->terminated; });
        return takeLocked();
    }

    // Waits at most `seconds` of real time; nothing on time-out or at the end (see isFinished()).
    // An infinite or huge timeout waits as long as it takes.
    std::optional<T> nextFor(double seconds)
    {
        if (!m_state) return std::nullopt;
        // NaN and negative timeouts do not wait; longer ones are cut to a span the clock can add.
        const double bounded = seconds > 0 ? std::min(seconds, kLongestWaitSeconds) : 0.0;
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait_for(lock, std::chrono::duration<double>(bounded),
                                 [&] { return !m_state->buffer.empty() || m_state->terminated; });
        return takeLocked();
    }

    // A buffered value, without waiting.
    std::optional<T> tryNext()
    {
        if (!m_state) return std::nullopt;
        std::lock_guard lock(m_state->mutex);
        return takeLocked();
    }

    // True when the stream has ended and every buffered value has been taken.
    bool isFinished() const
    {
        if (!m_state) return true;
        std::lock_guard lock(m_state->mutex);
        return m_state->terminated && m_state->buffer.empty();
    }

    // Ends the stream from the consumer's side: drops what is buffered and stops the producer.
    void cancel()
    {
        if (m_state) m_state->terminate(Termination::cancelled);
    }

private:
    // A century: far beyond any wait, yet small enough that now + it stays inside the steady clock.
    static constexpr double kLongestWaitSeconds = 100.0 * 365.0 * 86400.0;

    explicit AsyncStream(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    std::optional<T> takeLocked()
    {
        if (m_state->buffer.empty()) return std::nullopt;
        std::optional<T> value(std::move(m_state->buffer.front()));
        m_state->buffer.pop_front();
        return value;
    }

    std::shared_ptr<State> m_state;
};

} // namespace tulvo
