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
    : state_(std::make_shared<LiveTextRequests>(std::move(engine), mainQueue, executor))
{
}

int TextRegionDetector::generation() const
{
    return state_->generation;
}

void TextRegionDetector::detect(const QImage& image, std::function<void(Regions)> onResult)
{
    const int request = state_->generation + 1;
    auto previous = state_->supersede();
    if (onResult) onResult({});
    if (image.isNull()) return;

    auto task = std::make_shared<LiveTextTask>();
    state_->task = task;
    std::shared_ptr<LiveTextRequests> state = state_; // the detection keeps the detector's state alive
    MainQueue* mainQueue = state_->mainQueue;
    BackgroundExecutor* executor = state_->executor;
    std::shared_ptr<const ImageAnalysisEngine> engine = state_->engine;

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
    state_->supersede();
}

} // namespace tulvo
