#include "livetext/LiveTextTask.h"

namespace tulvo {

void LiveTextTask::whenFinished(std::function<void()> next)
{
    if (m_finished) {
        next();
        return;
    }
    m_waiting.push_back(std::move(next));
}

void LiveTextTask::finish()
{
    if (m_finished) return;
    m_finished = true;
    auto waiting = std::exchange(m_waiting, {});
    for (auto& next : waiting)
        next();
}

LiveTextRequests::LiveTextRequests(std::shared_ptr<const ImageAnalysisEngine> engine, MainQueue& mainQueue,
                                   BackgroundExecutor& executor)
    : engine(std::move(engine)), mainQueue(&mainQueue), executor(&executor)
{
}

std::shared_ptr<LiveTextTask> LiveTextRequests::supersede()
{
    ++generation;
    auto previous = std::exchange(task, nullptr);
    if (previous) previous->cancel();
    return previous;
}

void startAfter(MainQueue& mainQueue, std::shared_ptr<LiveTextTask> previous, std::function<void()> begin)
{
    mainQueue.async([previous = std::move(previous), begin = std::move(begin)]() mutable {
        if (previous)
            previous->whenFinished(std::move(begin));
        else
            begin();
    });
}

} // namespace tulvo
