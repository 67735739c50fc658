#pragma once

// Records the toasts shown.

#include "core/ToastShowing.h"

#include <QString>

#include <vector>

namespace tulvo {

class FakeToasts : public ToastShowing {
public:
    struct Toast {
        QString text;
        double seconds = 0;

        bool operator==(const Toast&) const = default;
    };

    void show(const QString& text, double seconds) override { toasts.push_back({text, seconds}); }

    std::vector<Toast> toasts;
};

} // namespace tulvo
