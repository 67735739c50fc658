#pragma once

// Memory pressure that the test raises by hand with signalPressure(); observers are called at once,
// on the test's thread.

#include "platform/MemoryPressure.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tulvo {

class FakeMemoryPressure final : public MemoryPressure {
public:
    bool isAvailable() const override { return true; }

    Subscription observe(std::function<void()> onPressure) override
    {
        const std::uint64_t id = m_observers->nextID++;
        m_observers->handlers.emplace(id, std::move(onPressure));
        return Subscription([weak = std::weak_ptr<Observers>(m_observers), id] {
            if (const auto observers = weak.lock()) observers->handlers.erase(id);
        });
    }

    void signalPressure()
    {
        std::vector<std::function<void()>> handlers;
        for (const auto& [id, handler] : m_observers->handlers)
            handlers.push_back(handler);
        for (const auto& handler : handlers)
            handler();
    }

    std::size_t observerCount() const { return m_observers->handlers.size(); }

private:
    struct Observers {
        std::map<std::uint64_t, std::function<void()>> handlers;
        std::uint64_t nextID = 0;
    };
    std::shared_ptr<Observers> m_observers = std::make_shared<Observers>();
};

} // namespace tulvo
