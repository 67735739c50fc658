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
    : m_state(std::make_shared<LiveTextRequests>(std::move(engine), mainQueue, executor))
{
}

// A task under way finds the analyzer gone and drops its result.
LiveTextImageAnalyzer::~LiveTextImageAnalyzer() = default;

int LiveTextImageAnalyzer::generation() const
{
    return m_state->generation;
}

void LiveTextImageAnalyzer::analyze(const QImage& image, ImageAnalysisOverlayView* overlay,
                                    std::function<void()> onAnalysis, std::optional<RecognitionKey> picture)
{
    if (!m_state->engine) return;
    const int request = m_state->generation + 1;
    auto previous = m_state->supersede();
    if (overlay) overlay->setAnalysis(std::nullopt);

    auto task = std::make_shared<LiveTextTask>();
    m_state->task = task;
    QPointer<ImageAnalysisOverlayView> weakOverlay(overlay);

    auto apply = m_lifetime.bind([this, task, request, weakOverlay,
                                  onAnalysis = std::move(onAnalysis)](std::optional<ImageAnalysis> analysis) {
        const bool current = !task->isCancelled() && m_state->generation == request;
        if (analysis && current && weakOverlay) {
            weakOverlay->setAnalysis(std::move(analysis));
            if (onAnalysis) onAnalysis();
        }
        task->finish();
    });
    startAfter(*m_state->mainQueue, std::move(previous),
               m_lifetime.bind([this, task, request, image, apply, picture] {
                   if (task->isCancelled() || m_state->generation != request) {
                       task->finish();
                       return;
                   }
                   // The analysis holds what it needs; only its result comes back to the analyzer.
                   m_state->executor->post(
                       [engine = m_state->engine, mainQueue = m_state->mainQueue, image, apply, picture] {
                           auto analysis = engine->analyze(image, picture);
                           mainQueue->async([apply, analysis = std::move(analysis)]() mutable {
                               apply(std::move(analysis));
                           });
                       });
               }));
}

void LiveTextImageAnalyzer::clear(ImageAnalysisOverlayView* overlay)
{
    m_state->supersede();
    if (overlay) overlay->setAnalysis(std::nullopt);
}

void LiveTextImageAnalyzer::cancel()
{
    m_state->supersede();
}

} // namespace tulvo
