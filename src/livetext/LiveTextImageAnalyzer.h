#pragma once

// Analyses the image a view shows for text and codes and hands the result to the view's Live Text
// overlay. A view that shows images owns one analyzer for as long as it exists.
//
// Requests replace each other: every analyze, clear and cancel starts a new generation and cancels
// the analysis under way; a new analysis waits until the cancelled one has wound down before it
// starts its own work, and a result reaches the overlay only while its request is still the newest,
// the analyzer still exists and the overlay too. The analysis itself runs on the background executor.
//
// Everything here is called on the main thread, and every callback comes on the main thread.

#include "core/Lifetime.h"
#include "livetext/ImageAnalysis.h"
#include "livetext/LiveTextTask.h"

#include <QImage>

#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class BackgroundExecutor;
class ImageAnalysisOverlayView;
class LiveTextImageSupport;
class MainQueue;

class LiveTextImageAnalyzer {
public:
    // Over the application's engine (none: analyze does nothing). `mainQueue` and `executor` must
    // outlive every analysis.
    LiveTextImageAnalyzer(const LiveTextImageSupport& support, MainQueue& mainQueue,
                          BackgroundExecutor& executor);
    // Over the given engine (null: analysis unsupported).
    LiveTextImageAnalyzer(std::shared_ptr<const ImageAnalysisEngine> engine, MainQueue& mainQueue,
                          BackgroundExecutor& executor);
    ~LiveTextImageAnalyzer();
    LiveTextImageAnalyzer(const LiveTextImageAnalyzer&) = delete;
    LiveTextImageAnalyzer& operator=(const LiveTextImageAnalyzer&) = delete;

    // Analyses `image` for `overlay`, whose current analysis is removed at once. `onAnalysis` is
    // called once the overlay holds the new analysis; never when the analysis was dropped or failed.
    // When image analysis is unsupported, nothing at all changes. `picture` names the clip's picture
    // that `image` shows, so that a picture read once is not read again.
    void analyze(const QImage& image, ImageAnalysisOverlayView* overlay,
                 std::function<void()> onAnalysis = {}, std::optional<RecognitionKey> picture = std::nullopt);

    // Removes the overlay's analysis and drops any analysis under way.
    void clear(ImageAnalysisOverlayView* overlay);

    // Drops any analysis under way; the overlay keeps what it shows.
    void cancel();

    // Moves with every analyze, clear and cancel.
    int generation() const;

private:
    std::shared_ptr<LiveTextRequests> m_state;
    // A result that arrives after the analyzer is gone is dropped.
    Lifetime m_lifetime; // last: ends first
};

} // namespace tulvo
