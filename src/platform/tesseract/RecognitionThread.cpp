#include "platform/tesseract/RecognitionThread.h"

#include "core/Clock.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <malloc.h>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <thread>
#include <utility>

namespace tulvo {

namespace recognition_thread_detail {

struct Job {
    // Tells the job apart in the queue, for a caller that withdraws it.
    std::uint64_t ticket = 0;
    QImage image;
    QStringList languages;
    std::stop_token stop;
    std::promise<RecognitionThread::Lines> result;
};

} // namespace recognition_thread_detail

using recognition_thread_detail::Job;

struct RecognitionThread::State {
    ModelLoader load;
    std::shared_ptr<const Clock> clock;
    double idleSeconds = 0;
    MemoryRelease releaseMemory;
    std::string name;

    mutable std::mutex lock;
    std::condition_variable wake;
    std::deque<Job> queue;
    std::uint64_t lastTicket = 0;
    bool stopping = false;
    std::thread thread;
    // Recognitions performed so far; a release asked for after the n-th applies only while no other
    // followed it.
    std::uint64_t performed = 0;
    std::optional<std::uint64_t> releaseAfter;
    Cancellable releaseTimer;

    // Only on the recognition thread.
    std::unique_ptr<RecognitionModel> model;
    QStringList modelLanguages;

    void run(const std::weak_ptr<State>& weak);
    Lines perform(const Job& job);
    // Takes the job out of the queue unless it has started, and answers it as cancelled.
    void withdraw(std::uint64_t ticket);
};

RecognitionThread::RecognitionThread(ModelLoader load, std::shared_ptr<const Clock> clock, double idleSeconds,
                                     MemoryRelease releaseMemory, std::string name)
    : m_state(std::make_shared<State>())
{
    m_state->load = std::move(load);
    m_state->clock = std::move(clock);
    m_state->idleSeconds = idleSeconds;
    m_state->releaseMemory = releaseMemory ? std::move(releaseMemory) : [] { ::malloc_trim(0); };
    m_state->name = std::move(name);
}

RecognitionThread::~RecognitionThread()
{
    Cancellable timer;
    {
        std::lock_guard guard(m_state->lock);
        m_state->stopping = true;
        timer = m_state->releaseTimer;
    }
    timer.cancel();
    m_state->wake.notify_all();
    if (m_state->thread.joinable()) m_state->thread.join();
}

RecognitionThread::Lines RecognitionThread::recognize(const QImage& image, const QStringList& languages,
                                                      std::stop_token stop)
{
    if (stop.stop_requested()) return std::unexpected(OCREngineError::cancelled);
    std::future<Lines> result;
    std::uint64_t ticket = 0;
    Cancellable timer;
    {
        std::lock_guard guard(m_state->lock);
        if (m_state->stopping) return std::unexpected(OCREngineError::unavailable);
        ticket = ++m_state->lastTicket;
        Job& job = m_state->queue.emplace_back(Job{ticket, image, languages, stop, {}});
        result = job.result.get_future();
        timer = std::exchange(m_state->releaseTimer, Cancellable());
        if (!m_state->thread.joinable())
            m_state->thread = std::thread(
                [state = m_state.get(), weak = std::weak_ptr<State>(m_state)] { state->run(weak); });
    }
    timer.cancel();
    m_state->wake.notify_one();
    // A stop while the job waits behind others answers at once; once it runs, the model sees the
    // job's token. Made outside the lock: it runs at once when the stop came already.
    const std::stop_callback withdraw(std::move(stop),
                                      [state = m_state.get(), ticket] { state->withdraw(ticket); });
    return result.get();
}

void RecognitionThread::State::withdraw(std::uint64_t ticket)
{
    std::promise<Lines> answer;
    {
        std::lock_guard guard(lock);
        const auto job = std::ranges::find(queue, ticket, &Job::ticket);
        if (job == queue.end()) return; // under way or done
        answer = std::move(job->result);
        queue.erase(job);
    }
    answer.set_value(std::unexpected(OCREngineError::cancelled));
}

int RecognitionThread::waitingCount() const
{
    std::lock_guard guard(m_state->lock);
    return static_cast<int>(m_state->queue.size());
}

void RecognitionThread::State::run(const std::weak_ptr<State>& weak)
{
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    std::unique_lock guard(lock);
    for (;;) {
        wake.wait(guard, [this] { return stopping || !queue.empty() || releaseAfter; });
        if (releaseAfter) {
            const bool idle = *releaseAfter == performed;
            releaseAfter.reset();
            if (idle && model) {
                guard.unlock();
                model.reset();
                modelLanguages.clear();
                releaseMemory();
                guard.lock();
            }
            continue;
        }
        if (queue.empty()) break; // stopping
        Job job = std::move(queue.front());
        queue.pop_front();
        guard.unlock();
        Lines lines = perform(job);
        job.image = QImage(); // the caller may hold it still, but this copy is not needed now
        guard.lock();
        ++performed;
        if (queue.empty()) {
            // The end of a batch, settled before the result goes out: what the recognitions freed
            // goes back now, not whenever this thread's heaps happen to be reused, and the model goes
            // too unless another image comes soon. The clock is called outside the lock: it may run
            // the timer's work under a lock of its own.
            const std::uint64_t batchEnd = performed;
            guard.unlock();
            releaseMemory();
            Cancellable timer;
            if (model) {
                timer = clock->schedule(idleSeconds, [weak, batchEnd] {
                    const std::shared_ptr<State> state = weak.lock();
                    if (!state) return;
                    {
                        std::lock_guard timerGuard(state->lock);
                        state->releaseAfter = batchEnd;
                    }
                    state->wake.notify_one();
                });
            }
            guard.lock();
            Cancellable dropped = stopping ? std::move(timer) : std::exchange(releaseTimer, std::move(timer));
            guard.unlock();
            dropped.cancel();
        } else {
            guard.unlock();
        }
        job.result.set_value(std::move(lines));
        guard.lock();
    }
    // The model's memory goes back on the thread that took it.
    guard.unlock();
    model.reset();
}

RecognitionThread::Lines RecognitionThread::State::perform(const Job& job)
{
    // Stopped between leaving the queue and starting: not worth loading a model for.
    if (job.stop.stop_requested()) return std::unexpected(OCREngineError::cancelled);
    try {
        if (!model || modelLanguages != job.languages) {
            // The old model goes before the new one loads: both together would hold twice the memory.
            model.reset();
            modelLanguages.clear();
            auto loaded = load(job.languages);
            if (!loaded) return std::unexpected(loaded.error());
            if (!*loaded) return std::unexpected(OCREngineError::unavailable);
            model = std::move(*loaded);
            modelLanguages = job.languages;
        }
        return model->recognize(job.image, job.stop);
    } catch (...) {
        // The thread must live on: callers wait for it.
        model.reset();
        modelLanguages.clear();
        return std::unexpected(OCREngineError::failed);
    }
}

} // namespace tulvo
