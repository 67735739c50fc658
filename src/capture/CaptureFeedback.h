#pragma once

// The short signals the capture side gives the user outside any window of its own: a toast near
// the pointer that goes away by itself, and the system beep. The application provides them; tests
// record them.
//
// Main thread only.

#include <QString>

namespace tulvo {

class CaptureFeedback {
public:
    virtual ~CaptureFeedback() = default;

    // Shows `text` for `seconds`; a newer toast replaces the one on screen.
    virtual void showToast(const QString& text, double seconds) = 0;
    virtual void beep() = 0;

protected:
    CaptureFeedback() = default;
    CaptureFeedback(const CaptureFeedback&) = default;
    CaptureFeedback& operator=(const CaptureFeedback&) = default;
};

} // namespace tulvo
