#pragma once

// Other applications' elements as a tree the test builds, and a thread the test runs by hand: jobs
// wait until runPosted(), so a test sees that nothing is asked on the main thread's own turn.

#include "platform/ScrollBarAccess.h"

#include <deque>
#include <map>
#include <mutex>

namespace tulvo {

class FakeScrollElement final : public AccessibleScrollElement {
public:
    bool scrollArea = false;
    std::shared_ptr<AccessibleScrollElement> parentElement;
    std::shared_ptr<AccessibleScrollElement> verticalBar;
    std::optional<double> reported;
    // How often each question was asked.
    int parentReads = 0;
    int fractionReads = 0;

    bool isScrollArea() override { return scrollArea; }
    std::shared_ptr<AccessibleScrollElement> parent() override
    {
        ++parentReads;
        return parentElement;
    }
    std::shared_ptr<AccessibleScrollElement> verticalScrollBar() override { return verticalBar; }
    std::optional<double> fraction() override
    {
        ++fractionReads;
        return reported;
    }
};

class FakeScrollBarAccess final : public ScrollBarAccess {
public:
    bool available = true;

    // The element at any point of `pid`'s windows.
    void setElement(std::int32_t pid, std::shared_ptr<AccessibleScrollElement> element)
    {
        m_elements[pid] = std::move(element);
    }

    bool isAvailable() override { return available; }
    void post(std::function<void()> job) override
    {
        const std::scoped_lock lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    std::shared_ptr<AccessibleScrollElement> elementAt(std::int32_t pid, QPoint point) override
    {
        asked.push_back({pid, point});
        const auto found = m_elements.find(pid);
        return found == m_elements.end() ? nullptr : found->second;
    }

    // Runs the jobs posted so far (and those they post); how many ran.
    int runPosted()
    {
        int ran = 0;
        while (true) {
            std::function<void()> job;
            {
                const std::scoped_lock lock(m_mutex);
                if (m_jobs.empty()) return ran;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
            ++ran;
        }
    }

    std::vector<std::pair<std::int32_t, QPoint>> asked;

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_jobs;
    std::map<std::int32_t, std::shared_ptr<AccessibleScrollElement>> m_elements;
};

} // namespace tulvo
