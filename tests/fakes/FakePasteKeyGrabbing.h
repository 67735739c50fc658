#pragma once

// A paste key catcher that the test presses keys into by hand.

#include "platform/PasteKeyGrabbing.h"

#include <optional>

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
    }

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
};

} // namespace tulvo
