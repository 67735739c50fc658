#pragma once

// The requests of the Live Text analyzer and the text-region detector replace each other while the
// user moves between images. Each request is one LiveTextTask: it starts on the main thread, waits
// until the request it replaced has wound down, does its work on the background executor and applies
// the result back on the main thread, unless it was cancelled or a newer request came meanwhile.
// So at most one piece of work per analyzer (detector) runs at a time, and only the newest result
// is applied.

#include "core/BackgroundExecutor.h"
#include "core/MainQueue.h"

#include <functional>
#include <memory>
#include <vector>

namespace tulvo {

class ImageAnalysisEngine;

// The state of one request; touched on the main thread only.
class LiveTextTask {
public:
    bool isCancelled() const { return m_cancelled; }
    bool isFinished() const { return m_finished; }

    // Marks the task cancelled; its work (if it runs) is still waited for by the next request.
    void cancel() { m_cancelled = true; }

    // Runs `next` once the task has finished: at once when it already has.
    void whenFinished(std::function<void()> next);

    // Marks the task finished and runs what waited for it, in order.
    void finish();

private:
    bool m_cancelled = false;
    bool m_finished = false;
    std::vector<std::function<void()>> m_waiting;
};

// The requests of one analyzer (detector): the engine and where its work runs, the task of the newest
// request and the generation that moves with every request. Touched on the main thread only.
struct LiveTextRequests {
    LiveTextRequests(std::shared_ptr<const ImageAnalysisEngine> engine, MainQueue& mainQueue,
                     BackgroundExecutor& executor);

    // Starts a new generation and cancels the task under way; the task, for the next to wait on.
    std::shared_ptr<LiveTextTask> supersede();

    std::shared_ptr<const ImageAnalysisEngine> engine;
    MainQueue* mainQueue;
    BackgroundExecutor* executor;
    std::shared_ptr<LiveTextTask> task;
    int generation = 0;
};

// Starts `begin` as a new main-thread task: on the main queue, after `previous` (if any) has
// finished. `begin` receives nothing; it must end by calling finish() on its task, at once or after
// background work.
void startAfter(MainQueue& mainQueue, std::shared_ptr<LiveTextTask> previous, std::function<void()> begin);

} // namespace tulvo
