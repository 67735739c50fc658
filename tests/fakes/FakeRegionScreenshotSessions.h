#pragma once

// Screenshot sessions for tests: each request is kept with its handler, and the test answers it.

#include "capture/RegionScreenshotSessions.h"

#include <vector>

namespace tulvo {

class FakeRegionScreenshotSessions final : public RegionScreenshotSessions {
public:
    enum class Kind { capture, captureScroll, captureText, captureFullScreen };

    struct Request {
        Kind kind = Kind::capture;
        ResultHandler onResult;
        TextHandler onText;
        std::function<void()> onCancelled;
    };

    void setOutcomes(RegionScreenshotOutcomes* receiver) override { outcomes = receiver; }
    void capture(ResultHandler onResult) override
    {
        requests.push_back({Kind::capture, std::move(onResult), {}, {}});
    }
    void captureScroll(ResultHandler onResult) override
    {
        requests.push_back({Kind::captureScroll, std::move(onResult), {}, {}});
    }
    void captureText(TextHandler onText, std::function<void()> onCancelled) override
    {
        requests.push_back({Kind::captureText, {}, std::move(onText), std::move(onCancelled)});
    }
    void captureFullScreen(ResultHandler onResult) override
    {
        requests.push_back({Kind::captureFullScreen, std::move(onResult), {}, {}});
    }

    RegionScreenshotOutcomes* outcomes = nullptr;
    std::vector<Request> requests;
};

} // namespace tulvo
