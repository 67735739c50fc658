#pragma once

// The program's own windows around a capture (the capture cards, toasts, a heads-up display) as the
// capture session sees them: things to take off the screen before any grab and to put back
// afterwards, so that no capture ever holds them. (The countdown of a delayed capture is part of
// its session's preparation and closes itself before that session grabs; no other session can
// grab while it counts.)
//
// Each part answers for its own windows; CaptureChromeSet gathers the parts that exist now and is
// what the session drives. Main thread only.

#include "core/Subscription.h"

#include <vector>

namespace tulvo {

class CaptureChrome {
public:
    virtual ~CaptureChrome() = default;

    // Takes every window of this part off the screen before returning; true when one was on screen
    // (the screen may then still show it for a moment). Called again while hidden: nothing happens.
    virtual bool hideForCapture() = 0;
    // Puts back exactly what hideForCapture() took off; nothing when it took nothing.
    virtual void showAfterCapture() = 0;
    // Whether the window system has told that every window hideForCapture() took off is gone (an
    // unmapped window). A part that cannot tell says false: the session then waits its whole
    // settling time.
    virtual bool isOffScreen() const { return false; }

protected:
    CaptureChrome() = default;
    CaptureChrome(const CaptureChrome&) = default;
    CaptureChrome& operator=(const CaptureChrome&) = default;
};

// Every part of the chrome that exists now. A part added while the set is hidden is hidden at once
// and comes back with the rest; a part removed while hidden is shown again as it leaves, so nothing
// stays off the screen for good.
class CaptureChromeSet final : public CaptureChrome {
public:
    CaptureChromeSet() = default;
    CaptureChromeSet(const CaptureChromeSet&) = delete;
    CaptureChromeSet& operator=(const CaptureChromeSet&) = delete;

    // `part` must outlive the subscription, which must not outlive the set.
    [[nodiscard]] Subscription add(CaptureChrome& part);

    bool hideForCapture() override;
    void showAfterCapture() override;
    // Every part that took a window off has seen it go.
    bool isOffScreen() const override;
    bool isHidden() const { return m_hidden; }

private:
    std::vector<CaptureChrome*> m_parts;
    // The parts whose hideForCapture() took a window off the screen.
    std::vector<CaptureChrome*> m_tookOff;
    bool m_hidden = false;
};

} // namespace tulvo
