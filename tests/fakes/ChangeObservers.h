#pragma once

// The observers of a fake's change events. notify() calls every observer on the calling thread;
// a subscription that has been cancelled gets no call after cancel() returned, as the real
// clipboard promises. An observer must not cancel a subscription from inside its call.

#include "core/Subscription.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace tulvo {

class ChangeObservers {
public:
    Subscription add(std::function<void()> onChange)
    {
        std::lock_guard lock(m_state->mutex);
        const std::uint64_t id = m_state->next++;
        m_state->observers.emplace(id, std::move(onChange));
        return Subscription([state = std::weak_ptr(m_state), id] {
            if (const auto alive = state.lock()) {
                std::lock_guard lock(alive->mutex);
                alive->observers.erase(id);
            }
        });
    }

    void notify() const
    {
        std::lock_guard lock(m_state->mutex);
        for (const auto& [id, observer] : m_state->observers)
            observer();
    }

    std::size_t count() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->observers.size();
    }

private:
    struct State {
        std::mutex mutex; // held while observers are called, so cancel() waits for a call in flight
        std::uint64_t next = 0;
        std::map<std::uint64_t, std::function<void()>> observers;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace tulvo
