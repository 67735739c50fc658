#pragma once

// A short message the application shows while its windows may be closed, gone by itself after a
// while. Main thread.

#include <QString>

namespace tulvo {

class ToastShowing {
public:
    virtual ~ToastShowing() = default;

    // Shows `text` as it is (callers pass localized text) for `seconds`.
    virtual void show(const QString& text, double seconds) = 0;

protected:
    ToastShowing() = default;
    ToastShowing(const ToastShowing&) = default;
    ToastShowing& operator=(const ToastShowing&) = default;
};

} // namespace tulvo
