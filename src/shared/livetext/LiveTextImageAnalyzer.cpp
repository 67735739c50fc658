#include "shared/livetext/LiveTextImageAnalyzer.h"

#include "shared/livetext/ImageAnalysisOverlayView.h"
#include "shared/livetext/LiveTextImageSupport.h"

#include <QPointer>

namespace tulvo {

LiveTextImageAnalyzer::LiveTextImageAnalyzer(const LiveTextImageSupport& support, MainQueue& mainQueue)
    : LiveTextImageAnalyzer(support.engine(), mainQueue, threadPoolRunner())
{
}

LiveTextImageAnalyzer::LiveTextImageAnalyzer(std::shared_ptr<const ImageAnalysisEngine> engine,
                                             MainQueue& mainQueue, BackgroundRunner runInBackground)
    : state_(std::make_shared<LiveTextRequests>(std::move(engine), mainQueue, std::move(runInBackground)))
{
}

// A task under way finds the analyzer gone and drops its result.
LiveTextImageAnalyzer::~LiveTextImageAnalyzer() = default;

int LiveTextImageAnalyzer::generation() const
{
    return state_->generation;
}

void LiveTextImageAnalyzer::analyze(const QImage& image, ImageAnalysisOverlayView* overlay,
                                    std::function<void()> onAnalysis)
{
    if (!state_->engine) return;
    const int request = state_->generation + 1;
    auto previous = state_->supersede();
    if (overlay) overlay->setAnalysis(std::nullopt);

    auto task = std::make_shared<LiveTextTask>();
    state_->task = task;
    std::weak_ptr<LiveTextRequests> weakState = state_;
    QPointer<ImageAnalysisOverlayView> weakOverlay(overlay);
    MainQueue* mainQueue = state_->mainQueue;
    BackgroundRunner runInBackground = state_->runInBackground;
    std::shared_ptr<const ImageAnalysisEngine> engine = state_->engine;

    startAfter(*mainQueue, std::move(previous), [=]() {
        {
            auto state = weakState.lock();
            if (task->isCancelled() || !state || state->generation != request) {
                task->finish();
                return;
            }
        }
        runInBackground([=]() {
            auto analysis = engine->analyze(image);
            mainQueue->async([=, analysis = std::move(analysis)]() {
                auto state = weakState.lock();
                const bool current = !task->isCancelled() && state && state->generation == request;
                if (analysis && current && weakOverlay) {
                    weakOverlay->setAnalysis(analysis);
                    if (onAnalysis) onAnalysis();
                }
                task->finish();
            });
        });
    });
}

void LiveTextImageAnalyzer::clear(ImageAnalysisOverlayView* overlay)
{
    state_->supersede();
    if (overlay) overlay->setAnalysis(std::nullopt);
}

void LiveTextImageAnalyzer::cancel()
{
    state_->supersede();
}

} // namespace tulvo
