#pragma once

// An overlay's desktop that records what the overlay asked of it.

#include "screenshotoverlay/OverlayServices.h"

#include <QPoint>
#include <QString>

#include <vector>

namespace tulvo {

class FakeOverlayDesktop final : public OverlayDesktop {
public:
    void beep() override { ++beeps; }
    bool copyText(const QString& text) override
    {
        copiedTexts.push_back(text);
        return clipboardTakesWrites;
    }
    void showToast(const QString& text) override { toasts.push_back(text); }
    void warpPointer(QPoint global) override
    {
        warps.push_back(global);
        pointer = global;
    }
    QPoint pointerPosition() const override { return pointer; }

    int beeps = 0;
    std::vector<QString> copiedTexts;
    std::vector<QString> toasts;
    bool clipboardTakesWrites = true;
    std::vector<QPoint> warps;
    QPoint pointer;
};

} // namespace tulvo
