#pragma once

// Scrolling-capture sessions for tests: each start is kept with its handler, and the test ends it.

#include "capture/ScrollCaptureStarting.h"

#include <vector>

namespace tulvo {

class FakeScrollCaptureStarting final : public ScrollCaptureStarting {
public:
    struct Start {
        QRectF region;
        std::optional<std::uint32_t> windowID;
        QImage seen;
        ResultHandler onResult;
    };

    bool start(const QRectF& region, std::optional<std::uint32_t> windowID, const QImage& seen,
               ResultHandler onResult) override
    {
        if (busy) return false;
        starts.push_back({region, windowID, seen, std::move(onResult)});
        return true;
    }

    // Refuses every start, as a session still running would.
    bool busy = false;
    std::vector<Start> starts;
};

} // namespace tulvo
