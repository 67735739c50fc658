#pragma once

// A background executor whose work waits until the test runs it, oldest first, on the test's
// thread. Work may be posted from any thread. A test that cares about what the work does rather than
// when can have it run at once instead, inside post(), on the posting thread.

#include "core/BackgroundExecutor.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace tulvo {

class ManualExecutor final : public BackgroundExecutor {
public:
    using BackgroundExecutor::post;
    void post(std::function<void()> work) override
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_runsAtOnce) {
                m_work.push_back(std::move(work));
                return;
            }
        }
        if (work) work();
    }

    // From now on, posted work runs at once (true) or waits for the test (false).
    void setRunsAtOnce(bool atOnce)
    {
        std::lock_guard lock(m_mutex);
        m_runsAtOnce = atOnce;
    }

    // Runs the oldest waiting piece of work; false when none waits.
    bool runNext()
    {
        std::function<void()> work;
        {
            std::lock_guard lock(m_mutex);
            if (m_work.empty()) return false;
            work = std::move(m_work.front());
            m_work.pop_front();
        }
        if (work) work();
        return true;
    }

    // Runs the most recently posted waiting piece of work, as a slow earlier one is overtaken by a
    // later one; false when none waits.
    bool runNewest()
    {
        std::function<void()> work;
        {
            std::lock_guard lock(m_mutex);
            if (m_work.empty()) return false;
            work = std::move(m_work.back());
            m_work.pop_back();
        }
        if (work) work();
        return true;
    }

    // Runs work until none waits, including what the work posts; how many pieces ran.
    int runAll()
    {
        int count = 0;
        while (runNext())
            ++count;
        return count;
    }

    std::size_t pending() const
    {
        std::lock_guard lock(m_mutex);
        return m_work.size();
    }

private:
    mutable std::mutex m_mutex;
    std::deque<std::function<void()>> m_work;
    bool m_runsAtOnce = false;
};

} // namespace tulvo
