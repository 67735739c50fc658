#pragma once

// Screenshot sessions for tests: each request is kept with its handler, and the test answers it.

#include "capture/RegionScreenshotSessions.h"

#include <vector>

namespace tulvo {

class FakeRegionScreenshotSessions final : public RegionScreenshotSessions {
public:
    enum class Kind {
        capture,
        captureScroll,
        captureText,
        captureFullScreen,
        captureRecord,
        translateRegion
    };

    struct Request {
        Kind kind = Kind::capture;
        ResultHandler onResult;
        TextHandler onText;
        std::function<void()> onCancelled;
        RecordStartHandler onRecordStart = {};
        TranslateHandler onTranslate = {};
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
    void captureRecord(ResultHandler onResult, RecordStartHandler onRecordStart) override
    {
        requests.push_back({Kind::captureRecord, std::move(onResult), {}, {}, std::move(onRecordStart)});
    }
    void captureText(TextHandler onText, std::function<void()> onCancelled) override
    {
        requests.push_back({Kind::captureText, {}, std::move(onText), std::move(onCancelled)});
    }
    void translateRegion(TranslateHandler onImage, std::function<void()> onCancelled) override
    {
        requests.push_back({Kind::translateRegion, {}, {}, std::move(onCancelled), {}, std::move(onImage)});
    }
    void captureFullScreen(ResultHandler onResult) override
    {
        requests.push_back({Kind::captureFullScreen, std::move(onResult), {}, {}});
    }

    RegionScreenshotOutcomes* outcomes = nullptr;
    std::vector<Request> requests;
};

} // namespace tulvo
