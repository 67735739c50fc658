#pragma once

// A paste key catcher that the test presses keys into by hand.

#include "platform/PasteKeyGrabbing.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace tulvo {

class FakePasteKeyGrabbing final : public PasteKeyGrabbing {
public:
    bool startSucceeds = true;

    bool start(Decide decide, std::function<void()> onLost) override
    {
        if (!startSucceeds) return false;
        decide_ = std::move(decide);
        onLost_ = std::move(onLost);
        return true;
    }
    void stop() override
    {
        decide_ = nullptr;
        onLost_ = nullptr;
        releaseKey();
    }

    void whenPasteKeyIsUp(std::function<void()> then) override
    {
        if (keyHeld && isStarted())
            waitingForKeyUp_.push_back(std::move(then));
        else
            then();
    }
    // The test holds the paste key down (work waiting for it to come up waits) and lets it go.
    bool keyHeld = false;
    void releaseKey()
    {
        keyHeld = false;
        auto waiting = std::move(waitingForKeyUp_);
        waitingForKeyUp_.clear();
        for (auto& then : waiting)
            then();
    }
    std::size_t waitingForKeyUp() const { return waitingForKeyUp_.size(); }

    bool isStarted() const { return static_cast<bool>(decide_); }

    // The verdict on `press`; none while stopped (the key is not caught at all).
    std::optional<PasteKeyVerdict> press(const PasteKeyPress& press) const
    {
        if (!decide_) return std::nullopt;
        return decide_(press);
    }
    void lose() const
    {
        if (onLost_) onLost_();
    }

private:
    Decide decide_;
    std::function<void()> onLost_;
    std::vector<std::function<void()>> waitingForKeyUp_;
};

} // namespace tulvo
