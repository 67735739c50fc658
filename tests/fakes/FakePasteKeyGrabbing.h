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
        m_decide = std::move(decide);
        m_onLost = std::move(onLost);
        return true;
    }
    void stop() override
    {
        m_decide = nullptr;
        m_onLost = nullptr;
        releaseKey();
    }

    void whenPasteKeyIsUp(std::function<void()> then) override
    {
        if (keyHeld && isStarted())
            m_waitingForKeyUp.push_back(std::move(then));
        else
            then();
    }
    // The test holds the paste key down (work waiting for it to come up waits) and lets it go.
    bool keyHeld = false;
    void releaseKey()
    {
        keyHeld = false;
        auto waiting = std::move(m_waitingForKeyUp);
        m_waitingForKeyUp.clear();
        for (auto& then : waiting)
            then();
    }
    std::size_t waitingForKeyUp() const { return m_waitingForKeyUp.size(); }

    bool isStarted() const { return static_cast<bool>(m_decide); }

    // The verdict on `press`; none while stopped (the key is not caught at all).
    std::optional<PasteKeyVerdict> press(const PasteKeyPress& press) const
    {
        if (!m_decide) return std::nullopt;
        return m_decide(press);
    }
    void lose() const
    {
        if (m_onLost) m_onLost();
    }

private:
    Decide m_decide;
    std::function<void()> m_onLost;
    std::vector<std::function<void()>> m_waitingForKeyUp;
};

} // namespace tulvo
