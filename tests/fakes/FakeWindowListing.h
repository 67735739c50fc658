#pragma once

// A window list the test sets; counts how often it was read. Safe from any thread.

#include "platform/WindowListing.h"

#include <mutex>

namespace tulvo {

class FakeWindowListing final : public WindowListing {
public:
    void setWindows(WindowList windows)
    {
        std::scoped_lock lock(m_mutex);
        m_windows = std::move(windows);
    }

    WindowList onScreenWindows() override
    {
        std::scoped_lock lock(m_mutex);
        ++m_reads;
        return m_windows;
    }

    int reads() const
    {
        std::scoped_lock lock(m_mutex);
        return m_reads;
    }

private:
    mutable std::mutex m_mutex;
    WindowList m_windows;
    int m_reads = 0;
};

} // namespace tulvo
