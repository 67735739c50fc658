#include "livetext/TextRegionDetector.h"

#include "livetext/LiveTextImageSupport.h"

namespace tulvo {

TextRegionDetector::TextRegionDetector(const LiveTextImageSupport& support, MainQueue& mainQueue,
                                       BackgroundExecutor& executor)
    : TextRegionDetector(support.engine(), mainQueue, executor)
{
}

TextRegionDetector::TextRegionDetector(std::shared_ptr<const ImageAnalysisEngine> engine,
                                       MainQueue& mainQueue, BackgroundExecutor& executor)
    : m_state(std::make_shared<LiveTextRequests>(std::move(engine), mainQueue, executor))
{
}

int TextRegionDetector::generation() const
{
    return m_state->generation;
}

void TextRegionDetector::detect(const QImage& image, std::function<void(Regions)> onResult)
{
    const int request = m_state->generation + 1;
    auto previous = m_state->supersede();
    if (onResult) onResult({});
    if (image.isNull()) return;

    auto task = std::make_shared<LiveTextTask>();
    m_state->task = task;
    std::shared_ptr<LiveTextRequests> state = m_state; // the detection keeps the detector's state alive
    MainQueue* mainQueue = m_state->mainQueue;
    BackgroundExecutor* executor = m_state->executor;
    std::shared_ptr<const ImageAnalysisEngine> engine = m_state->engine;

    startAfter(*mainQueue, std::move(previous), [=]() {
        if (task->isCancelled() || state->generation != request) {
            task->finish();
            return;
        }
        executor->post([=]() {
            Regions regions = engine ? engine->textRegions(image) : Regions{};
            mainQueue->async([=, regions = std::move(regions)]() {
                if (!task->isCancelled() && state->generation == request && onResult) onResult(regions);
                task->finish();
            });
        });
    });
}

void TextRegionDetector::cancel()
{
    m_state->supersede();
}

} // namespace tulvo
