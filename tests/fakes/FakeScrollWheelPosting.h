#pragma once

// A wheel poster that records what was posted and where the pointer was moved. Safe from any thread.

#include "platform/ScrollWheelPosting.h"

#include <mutex>
#include <vector>

namespace tulvo {

class FakeScrollWheelPosting final : public ScrollWheelPosting {
public:
    struct Wheel {
        int wheelDelta = 0;
        QPoint point;
        std::optional<std::int32_t> process;
        bool operator==(const Wheel&) const = default;
    };

    void setCanPost(bool can)
    {
        std::scoped_lock lock(m_mutex);
        m_canPost = can;
    }

    bool canPost() override
    {
        std::scoped_lock lock(m_mutex);
        return m_canPost;
    }

    void warpPointer(QPoint point) override
    {
        std::scoped_lock lock(m_mutex);
        m_warps.push_back(point);
    }

    void postWheel(int wheelDelta, QPoint point, std::optional<std::int32_t> process) override
    {
        std::scoped_lock lock(m_mutex);
        m_wheels.push_back({wheelDelta, point, process});
    }

    std::vector<Wheel> wheels() const
    {
        std::scoped_lock lock(m_mutex);
        return m_wheels;
    }

    std::vector<QPoint> warps() const
    {
        std::scoped_lock lock(m_mutex);
        return m_warps;
    }

private:
    mutable std::mutex m_mutex;
    bool m_canPost = true;
    std::vector<Wheel> m_wheels;
    std::vector<QPoint> m_warps;
};

} // namespace tulvo
