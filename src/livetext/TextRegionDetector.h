#pragma once

// Finds the rectangles of the text lines of an image, in unit coordinates of the image (both axes 0
// to 1 across it, origin at the lower left). The image preview keeps them as the image's text
// regions.
//
// Requests replace each other as the analyzer's do (LiveTextImageAnalyzer.h): a new detect or a
// cancel starts a new generation and cancels the detection under way; a new detection waits for the
// cancelled one to wind down, and reports its regions only while it is still the newest. A detection
// under way keeps the detector's state alive, so it still reports when the detector was released
// before a newer request came. The recognition runs on the background executor.
//
// Everything here is called on the main thread, and every callback comes on the main thread.

#include "livetext/ImageAnalysis.h"
#include "livetext/LiveTextTask.h"

#include <QImage>
#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

namespace tulvo {

class BackgroundExecutor;
class LiveTextImageSupport;
class MainQueue;

class TextRegionDetector {
public:
    using Regions = std::vector<QRectF>;

    // Over the application's engine (none: every detection finds no regions). `mainQueue` and
    // `executor` must outlive every detection.
    TextRegionDetector(const LiveTextImageSupport& support, MainQueue& mainQueue,
                       BackgroundExecutor& executor);
    // Over the given engine (null: no text recognition, every detection finds no regions).
    TextRegionDetector(std::shared_ptr<const ImageAnalysisEngine> engine, MainQueue& mainQueue,
                       BackgroundExecutor& executor);
    TextRegionDetector(const TextRegionDetector&) = delete;
    TextRegionDetector& operator=(const TextRegionDetector&) = delete;

    // Reports an empty list at once, before returning, so the caller drops the previous image's
    // regions; later the regions of `image`, one per recognised line in the recognizer's order,
    // unless the request was replaced or cancelled. An empty image reports only the first, empty
    // list.
    void detect(const QImage& image, std::function<void(Regions)> onResult);

    // Drops any detection under way; nothing more is reported for it.
    void cancel();

    // Moves with every detect and cancel.
    int generation() const;

private:
    std::shared_ptr<LiveTextRequests> m_state;
};

} // namespace tulvo
