#pragma once

// The toast and beep of the capture side: the application's toast and the desktop's bell. Main
// thread.

#include "capture/CaptureFeedback.h"
#include "core/ToastShowing.h"

#include <QApplication>

namespace tulvo {

class ToastCaptureFeedback final : public CaptureFeedback {
public:
    // `toast` must outlive the feedback.
    explicit ToastCaptureFeedback(ToastShowing& toast) : m_toast(toast) {}
    void showToast(const QString& text, double seconds) override { m_toast.show(text, seconds); }
    void beep() override { QApplication::beep(); }

private:
    ToastShowing& m_toast;
};

} // namespace tulvo
