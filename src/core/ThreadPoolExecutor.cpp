#include "core/ThreadPoolExecutor.h"

#include <QtGlobal>

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tulvo {

namespace thread_pool_executor_detail {

// Linux keeps 15 characters of a thread name plus the terminating zero.
constexpr std::size_t kMaxThreadNameLength = 15;

} // namespace thread_pool_executor_detail

// Shared by the executor and its threads, so a thread that outlives the executor (it was destroyed
// from that very thread) still finds the queue.
struct ThreadPoolExecutor::State {
    std::string name;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> items;
    bool stopping = false;
    int idle = 0;
    std::vector<std::thread> threads;

    static void run(const std::shared_ptr<State>& state)
    {
        const std::string threadName =
            state->name.substr(0, thread_pool_executor_detail::kMaxThreadNameLength);
        pthread_setname_np(pthread_self(), threadName.c_str());
        std::unique_lock lock(state->mutex);
        for (;;) {
            ++state->idle;
            state->wake.wait(lock, [&] { return state->stopping || !state->items.empty(); });
            --state->idle;
            if (state->items.empty()) return; // stopping, and everything queued has run
            std::function<void()> work = std::move(state->items.front());
            state->items.pop_front();
            lock.unlock();
            try {
                work();
            } catch (...) {
                qWarning("%s: work ended with an exception", state->name.c_str());
            }
            work = nullptr; // release what the work captured outside the lock
            lock.lock();
        }
    }
};

ThreadPoolExecutor::ThreadPoolExecutor(int maximumThreads, std::string name)
    : m_maximumThreads(std::max(maximumThreads, 1)), m_state(std::make_shared<State>())
{
    m_state->name = std::move(name);
}

ThreadPoolExecutor::~ThreadPoolExecutor()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        threads.swap(m_state->threads);
    }
    m_state->wake.notify_all();
    for (std::thread& thread : threads) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach(); // it cannot join itself; it ends once the queue is empty
        else
            thread.join();
    }
}

void ThreadPoolExecutor::post(std::function<void()> work)
{
    if (!work) return;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->items.push_back(std::move(work));
        // Work already waiting for a thread counts against the idle ones.
        const bool needsThread = m_state->idle < static_cast<int>(m_state->items.size());
        if (needsThread && !m_state->stopping && static_cast<int>(m_state->threads.size()) < m_maximumThreads)
            m_state->threads.emplace_back([state = m_state] { State::run(state); });
    }
    m_state->wake.notify_one();
}

int ThreadPoolExecutor::threadCount() const
{
    std::lock_guard lock(m_state->mutex);
    return static_cast<int>(m_state->threads.size());
}

} // namespace tulvo
