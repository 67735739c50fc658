#include "pasteboard/SerialQueue.h"

#include <QtGlobal>

#include <pthread.h>

#include <exception>
#include <utility>

namespace tulvo {

namespace serial_queue_detail {

// Linux keeps 15 characters of a thread name plus the terminating zero.
constexpr std::size_t kMaxThreadNameLength = 15;

void nameCurrentThread(const std::string& label)
{
    const std::string name = label.substr(0, kMaxThreadNameLength);
    pthread_setname_np(pthread_self(), name.c_str());
}

} // namespace serial_queue_detail

SerialQueue::SerialQueue(std::string label) : label_(std::move(label))
{
    thread_ = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue()
{
    if (isCurrent()) qFatal("SerialQueue: a queue cannot be destroyed from its own thread");
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SerialQueue::async(std::function<void()> work)
{
    if (!work) return;
    {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(work));
    }
    wake_.notify_one();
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
    return std::this_thread::get_id() == thread_.get_id();
}

void SerialQueue::run()
{
    serial_queue_detail::nameCurrentThread(label_);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !items_.empty(); });
        if (items_.empty()) return; // stopping, and everything queued has run
        std::function<void()> work = std::move(items_.front());
        items_.pop_front();
        lock.unlock();
        try {
            work();
        } catch (...) {
            qWarning("SerialQueue %s: work ended with an exception", label_.c_str());
        }
        work = nullptr; // release what the work captured outside the lock
        lock.lock();
    }
}

} // namespace tulvo
