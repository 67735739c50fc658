#pragma once

// The subscribers of one kind of event: each subscribe() is told of every notify() until its
// subscription ends. Subscribers are told in the order they subscribed. One told may subscribe
// another or end any subscription, its own included: one ended during a round is not told from then
// on, and one made during a round is first told in the next. The list may go while its
// subscriptions live on (they then end nothing).
//
// Not thread-safe: subscribe, end and notify on one thread (the main thread, as a rule).

#include "core/Subscription.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tulvo {

template <typename... Args> class Observers {
public:
    using Observer = std::function<void(const Args&...)>;

    [[nodiscard]] Subscription subscribe(Observer observer)
    {
        const std::uint64_t id = m_shared->nextID++;
        m_shared->entries.push_back({id, std::make_shared<Observer>(std::move(observer))});
        return Subscription([weak = std::weak_ptr<Shared>(m_shared), id] {
            if (const std::shared_ptr<Shared> shared = weak.lock())
                std::erase_if(shared->entries, [id](const Entry& entry) { return entry.id == id; });
        });
    }

    void notify(const Args&... args) const
    {
        // Held: a subscriber may end the list itself.
        const std::shared_ptr<Shared> shared = m_shared;
        const std::vector<Entry> round = shared->entries;
        for (const Entry& entry : round) {
            const bool stillSubscribed = std::ranges::any_of(
                shared->entries, [&entry](const Entry& current) { return current.id == entry.id; });
            if (stillSubscribed) (*entry.observer)(args...);
        }
    }

    bool isEmpty() const { return m_shared->entries.empty(); }

private:
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<Observer> observer;
    };
    struct Shared {
        std::uint64_t nextID = 1;
        std::vector<Entry> entries;
    };

    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

} // namespace tulvo
