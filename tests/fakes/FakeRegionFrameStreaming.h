#pragma once

// A frame stream the test feeds by hand: it records what was asked to start, can refuse to start,
// and hands frames (and a stop) to the handlers of the running stream on the calling thread. Safe
// from any thread.

#include "platform/RegionFrameStreaming.h"

#include <mutex>
#include <optional>

namespace tulvo {

class FakeRegionFrameStreaming final : public RegionFrameStreaming {
public:
    struct Request {
        QRect pixels;
        int framesPerSecond = 0;
        bool operator==(const Request&) const = default;
    };

    // The reason the next starts give; none to let them start.
    void setFailure(std::optional<QString> reason)
    {
        std::scoped_lock lock(m_state->mutex);
        m_state->failure = std::move(reason);
    }

    std::expected<std::unique_ptr<RegionFrameStream>, QString>
    start(const QRect& pixels, int framesPerSecond, FrameHandler onFrame, StopHandler onStopped) override
    {
        std::scoped_lock lock(m_state->mutex);
        m_state->requests.push_back({pixels, framesPerSecond});
        if (m_state->failure) return std::unexpected(*m_state->failure);
        m_state->onFrame = std::move(onFrame);
        m_state->onStopped = std::move(onStopped);
        m_state->running = true;
        return std::make_unique<Stream>(m_state);
    }

    std::vector<Request> requests() const
    {
        std::scoped_lock lock(m_state->mutex);
        return m_state->requests;
    }

    bool isRunning() const
    {
        std::scoped_lock lock(m_state->mutex);
        return m_state->running;
    }

    // Hands the frame to the running stream's handler; false when no stream runs.
    bool deliver(RegionFrame frame)
    {
        FrameHandler handler;
        {
            std::scoped_lock lock(m_state->mutex);
            if (!m_state->running) return false;
            handler = m_state->onFrame;
        }
        handler(std::move(frame));
        return true;
    }

    bool endByItself(const QString& reason)
    {
        StopHandler handler;
        {
            std::scoped_lock lock(m_state->mutex);
            if (!m_state->running) return false;
            handler = m_state->onStopped;
        }
        handler(reason);
        return true;
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::optional<QString> failure;
        std::vector<Request> requests;
        FrameHandler onFrame;
        StopHandler onStopped;
        bool running = false;
    };

    class Stream final : public RegionFrameStream {
    public:
        explicit Stream(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        ~Stream() override
        {
            std::scoped_lock lock(m_state->mutex);
            m_state->running = false;
            m_state->onFrame = nullptr;
            m_state->onStopped = nullptr;
        }

    private:
        std::shared_ptr<State> m_state;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace tulvo
