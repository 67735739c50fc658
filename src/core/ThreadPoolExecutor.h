#pragma once

// The application's background executor: worker threads taking work from one queue in posting
// order. A thread is started when work arrives and every thread is busy, up to the maximum; idle
// threads wait for more. Much of the work waits on others (a clipboard owner, the disk, a
// recognizer), so the maximum is well above the number of cores. Threads carry the executor's name
// (cut to the 15 characters Linux keeps).
//
// Destroying the executor runs every item still queued (including items they post), then joins the
// threads; it may happen on one of the executor's own threads (the last owner let go inside a work
// item): that thread is then left to finish on its own.

#include "core/BackgroundExecutor.h"

#include <memory>
#include <string>

namespace tulvo {

class ThreadPoolExecutor final : public BackgroundExecutor {
public:
    // Most work is short, but a slow clipboard owner or a long recognition may hold a thread for
    // seconds; this many leave room for everything else meanwhile.
    static constexpr int kDefaultMaximumThreads = 16;

    // At most `maximumThreads` threads, at least one.
    explicit ThreadPoolExecutor(int maximumThreads = kDefaultMaximumThreads,
                                std::string name = "tulvo.worker");
    ~ThreadPoolExecutor() override;

    ThreadPoolExecutor(const ThreadPoolExecutor&) = delete;
    ThreadPoolExecutor& operator=(const ThreadPoolExecutor&) = delete;

    using BackgroundExecutor::post;
    void post(std::function<void()> work) override;

    int maximumThreads() const { return m_maximumThreads; }
    // Threads started so far.
    int threadCount() const;

private:
    struct State;

    int m_maximumThreads;
    std::shared_ptr<State> m_state;
};

} // namespace tulvo
