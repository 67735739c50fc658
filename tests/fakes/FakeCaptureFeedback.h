#pragma once

// Records the toasts and beeps the capture side gives.

#include "capture/CaptureFeedback.h"

#include <QString>

#include <vector>

namespace tulvo {

class FakeCaptureFeedback : public CaptureFeedback {
public:
    struct Toast {
        QString text;
        double seconds = 0;

        bool operator==(const Toast&) const = default;
    };

    void showToast(const QString& text, double seconds) override { toasts.push_back({text, seconds}); }
    void beep() override { ++beeps; }

    std::vector<Toast> toasts;
    int beeps = 0;
};

} // namespace tulvo
