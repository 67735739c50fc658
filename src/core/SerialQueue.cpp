#include "core/SerialQueue.h"

#include <QtGlobal>

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

namespace tulvo {

namespace serial_queue_detail {

// Linux keeps 15 characters of a thread name plus the terminating zero.
constexpr std::size_t kMaxThreadNameLength = 15;
constexpr std::size_t kThreadNameBuffer = kMaxThreadNameLength + 1;

// Names the current thread after the queue while it runs the queue's items, and gives it its own
// name back afterwards.
class ThreadNameScope {
public:
    explicit ThreadNameScope(const std::string& label)
    {
        pthread_getname_np(pthread_self(), m_previous, sizeof m_previous);
        const std::string name = label.substr(0, kMaxThreadNameLength);
        pthread_setname_np(pthread_self(), name.c_str());
    }
    ~ThreadNameScope() { pthread_setname_np(pthread_self(), m_previous); }
    ThreadNameScope(const ThreadNameScope&) = delete;
    ThreadNameScope& operator=(const ThreadNameScope&) = delete;

private:
    char m_previous[kThreadNameBuffer] = {};
};

} // namespace serial_queue_detail

// Shared with the drain posted to the executor, which may start after the queue is gone.
struct SerialQueue::State {
    std::string label;
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<std::function<void()>> items;
    // A drain has been posted to the executor and has not yet finished.
    bool posted = false;
    // Some thread is running the items now (the posted drain, or the destructor).
    bool running = false;

    // The queue whose items the current thread is running, if any.
    static thread_local const State* current;

    // Runs items until none is left; the caller has set `running`.
    void runItems(std::unique_lock<std::mutex>& lock)
    {
        const State* outer = std::exchange(current, this);
        while (!items.empty()) {
            std::function<void()> work = std::move(items.front());
            items.pop_front();
            lock.unlock();
            try {
                work();
            } catch (...) {
                qWarning("SerialQueue %s: work ended with an exception", label.c_str());
            }
            work = nullptr; // release what the work captured outside the lock
            lock.lock();
        }
        current = outer;
        running = false;
    }

    static void drain(const std::shared_ptr<State>& state)
    {
        const serial_queue_detail::ThreadNameScope name(state->label);
        std::unique_lock lock(state->mutex);
        state->posted = false;
        // The destructor took over the items meanwhile.
        if (state->running) return;
        state->running = true;
        state->runItems(lock);
        state->idle.notify_all();
    }
};

thread_local const SerialQueue::State* SerialQueue::State::current = nullptr;

SerialQueue::SerialQueue(BackgroundExecutor& executor, std::string label)
    : m_executor(executor), m_state(std::make_shared<State>())
{
    m_state->label = std::move(label);
}

SerialQueue::~SerialQueue()
{
    if (isCurrent()) qFatal("SerialQueue: a queue cannot be destroyed from its own work");
    std::unique_lock lock(m_state->mutex);
    // A drain under way on the executor runs everything, including what its items post.
    m_state->idle.wait(lock, [this] { return !m_state->running; });
    if (m_state->items.empty()) return;
    // What the executor has not started runs here, so destruction never depends on the executor.
    m_state->running = true;
    m_state->runItems(lock);
    m_state->idle.notify_all();
}

void SerialQueue::async(std::function<void()> work)
{
    if (!work) return;
    bool post = false;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->items.push_back(std::move(work));
        if (!m_state->running && !m_state->posted) {
            m_state->posted = true;
            post = true;
        }
    }
    if (post) m_executor.post([state = m_state] { State::drain(state); });
}

void SerialQueue::sync(const std::function<void()>& work)
{
    if (isCurrent()) {
        if (work) work();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool done = false;
    std::exception_ptr failure;
    async([&] {
        try {
            if (work) work();
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard lock(doneMutex);
        done = true;
        doneChanged.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneChanged.wait(lock, [&] { return done; });
    if (failure) std::rethrow_exception(failure);
}

bool SerialQueue::isCurrent() const
{
    return State::current == m_state.get();
}

const std::string& SerialQueue::label() const
{
    return m_state->label;
}

} // namespace tulvo
