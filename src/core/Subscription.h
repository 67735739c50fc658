#pragma once

// Keeps one observation alive: cancelling or destroying the subscription ends it, and once cancel()
// has returned nothing more is delivered to the observer. Movable, not copyable; a default-made or
// moved-from subscription observes nothing.

#include <functional>
#include <utility>

namespace tulvo {

class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : m_cancel(std::exchange(other.m_cancel, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    // Ends the observation; harmless when it has ended already.
    void cancel()
    {
        if (auto cancel = std::exchange(m_cancel, nullptr)) cancel();
    }

    bool isActive() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

} // namespace tulvo
