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
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    // Ends the observation; harmless when it has ended already.
    void cancel()
    {
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }

    bool isActive() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

} // namespace tulvo
