#pragma once

// The stitching state of one scrolling capture as the session keeps it: the axis router with the
// stitcher whose results count, behind a small interface so that the session can copy it for each
// ingest (a copy shares the stitched strips, it does not copy pixels) and tests can script results.
//
// Not thread-safe: each copy is used by one thread at a time (the session's copy on the main
// thread, the ingest's copy on the background executor).

#include "scrollstitch/ScrollImage.h"
#include "scrollstitch/ScrollStitcher.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tulvo {

class ScrollCaptureEngine {
public:
    using Result = ScrollStitcher::Result;

    virtual ~ScrollCaptureEngine() = default;

    // An independent copy: ingesting into it leaves this one as it is.
    virtual std::unique_ptr<ScrollCaptureEngine> clone() const = 0;
    // Feeds one frame as captured; the result that counts for it.
    virtual Result ingest(const ScrollImageRef& frame) = 0;
    // The decided axis; nothing while the router still watches for sideways scrolling.
    virtual std::optional<ScrollAxis> decidedAxis() const = 0;
    // Keeps the capture vertical from now on (nothing once an axis is decided).
    virtual void lockVertical() = 0;

    // The stitcher whose results count.
    virtual std::int64_t frameWidth() const = 0;
    virtual std::int64_t frameHeight() const = 0;
    virtual std::int64_t totalHeight() const = 0;
    virtual ScrollAxis axis() const = 0;
    virtual bool sidebarDetected() const = 0;
    virtual ScrollImageRef firstStrip() const = 0;
    virtual ScrollImageRef lastAppendedStrip() const = 0;
    virtual ScrollImageRef lastPrependedStrip() const = 0;
    virtual std::int64_t prependInsertRow() const = 0;
    virtual ScrollImageRef composited(std::optional<std::int64_t> maxWidth,
                                      std::optional<std::int64_t> maxHeight, bool includeTail) const = 0;
    // The whole stitched image as PNG, streamed `rowsPerBand` rows at a time; nothing when nothing
    // is stitched or encoding fails. Slow: run it off the main thread.
    virtual std::optional<QByteArray> encodePNG(std::int64_t rowsPerBand) const = 0;

protected:
    ScrollCaptureEngine() = default;
    ScrollCaptureEngine(const ScrollCaptureEngine&) = default;
    ScrollCaptureEngine& operator=(const ScrollCaptureEngine&) = default;
};

// Makes a session's engine: `detectsAxis` lets it discover sideways scrolling.
using ScrollCaptureEngineMaker = std::function<std::unique_ptr<ScrollCaptureEngine>(bool detectsAxis)>;

// The engine over the axis router, its stitchers and the PNG stream.
std::unique_ptr<ScrollCaptureEngine> makeStitchingEngine(bool detectsAxis);

} // namespace tulvo
