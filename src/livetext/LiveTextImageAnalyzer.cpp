#include "livetext/LiveTextImageAnalyzer.h"

#include "livetext/ImageAnalysisOverlayView.h"
#include "livetext/LiveTextImageSupport.h"

#include <QPointer>

namespace tulvo {

LiveTextImageAnalyzer::LiveTextImageAnalyzer(const LiveTextImageSupport& support, MainQueue& mainQueue,
                                             BackgroundExecutor& executor)
    : LiveTextImageAnalyzer(support.engine(), mainQueue, executor)
{
}

LiveTextImageAnalyzer::LiveTextImageAnalyzer(std::shared_ptr<const ImageAnalysisEngine> engine,
                                             MainQueue& mainQueue, BackgroundExecutor& executor)
    : state_(std::make_shared<LiveTextRequests>(std::move(engine), mainQueue, executor))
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
    QPointer<ImageAnalysisOverlayView> weakOverlay(overlay);

    auto apply = lifetime_.bind([this, task, request, weakOverlay,
                                 onAnalysis = std::move(onAnalysis)](std::optional<ImageAnalysis> analysis) {
        const bool current = !task->isCancelled() && state_->generation == request;
        if (analysis && current && weakOverlay) {
            weakOverlay->setAnalysis(std::move(analysis));
            if (onAnalysis) onAnalysis();
        }
        task->finish();
    });
    startAfter(*state_->mainQueue, std::move(previous), lifetime_.bind([this, task, request, image, apply] {
        if (task->isCancelled() || state_->generation != request) {
            task->finish();
            return;
        }
        // The analysis holds what it needs; only its result comes back to the analyzer.
        state_->executor->post([engine = state_->engine, mainQueue = state_->mainQueue, image, apply] {
            auto analysis = engine->analyze(image);
            mainQueue->async(
                [apply, analysis = std::move(analysis)]() mutable { apply(std::move(analysis)); });
        });
    }));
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
