#pragma once

// Countdowns for tests: each one made is kept; the test finishes it (calling its completion as the
// real one does when its time is up) or sees that it was cancelled.

#include "capture/CaptureCountdown.h"

#include <memory>
#include <vector>

namespace tulvo {

class FakeCaptureCountdown final : public CaptureCountdown {
public:
    void run(int runSeconds, const QRectF& runFrame, std::function<void()> runCompletion) override
    {
        ++runs;
        seconds = runSeconds;
        frame = runFrame;
        completion = std::move(runCompletion);
    }
    void cancel() override
    {
        ++cancels;
        completion = nullptr;
    }

    // The time is up: the completion runs, once, unless the countdown was cancelled.
    void finish()
    {
        if (auto done = std::exchange(completion, nullptr)) done();
    }

    int runs = 0;
    int cancels = 0;
    int seconds = 0;
    QRectF frame;
    std::function<void()> completion;
};

class FakeCaptureCountdowns final : public CaptureCountdowns {
public:
    std::shared_ptr<CaptureCountdown> makeCountdown() override
    {
        made.push_back(std::make_shared<FakeCaptureCountdown>());
        return made.back();
    }

    std::vector<std::shared_ptr<FakeCaptureCountdown>> made;
};

} // namespace tulvo
