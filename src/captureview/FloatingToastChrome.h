#pragma once

// The application's toast as part of the capture chrome: a capture takes the message on screen
// away before it grabs. A toast is short-lived, so it is not put back afterwards (see
// FloatingToast::dismiss()); toasts shown during a capture come up as usual. Main thread.

#include "capture/CaptureChrome.h"

namespace tulvo {

class FloatingToast;

class FloatingToastChrome final : public CaptureChrome {
public:
    // `toast` must outlive this object.
    explicit FloatingToastChrome(FloatingToast& toast) : m_toast(toast) {}

    bool hideForCapture() override;
    void showAfterCapture() override {}

private:
    FloatingToast& m_toast;
};

} // namespace tulvo
