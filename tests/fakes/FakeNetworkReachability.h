#pragma once

// A network the test switches on and off by hand: setUsable reports to the handler on the test's
// thread while someone monitors.

#include "sync/NetworkReachability.h"

#include <mutex>
#include <optional>

namespace tulvo {

class FakeNetworkReachability final : public NetworkReachability {
public:
    void startMonitoring(Handler handler) override
    {
        std::optional<bool> current;
        {
            std::lock_guard lock(m_mutex);
            m_handler = std::move(handler);
            ++m_starts;
            current = m_usable;
            handler = m_handler;
        }
        if (current && handler) handler(*current);
    }

    void stopMonitoring() override
    {
        std::lock_guard lock(m_mutex);
        m_handler = {};
        ++m_stops;
    }

    // The network changes; told to the handler, if any.
    void setUsable(bool usable)
    {
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            m_usable = usable;
            handler = m_handler;
        }
        if (handler) handler(usable);
    }

    bool isMonitored() const
    {
        std::lock_guard lock(m_mutex);
        return static_cast<bool>(m_handler);
    }
    int starts() const
    {
        std::lock_guard lock(m_mutex);
        return m_starts;
    }

private:
    mutable std::mutex m_mutex;
    Handler m_handler;
    std::optional<bool> m_usable; // unknown until set
    int m_starts = 0;
    int m_stops = 0;
};

} // namespace tulvo
