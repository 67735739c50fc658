#pragma once

// A pin window in memory: frames are set at once (animated ones too, their completions wait until the
// test finishes the animations), and every screen, pointer and visibility fact is the test's.

#include "pinsession/PinWindowHandle.h"

#include <functional>
#include <utility>
#include <vector>

namespace tulvo {

class FakePinWindowHandle : public PinWindowHandle {
public:
    struct FrameChange {
        QRectF frame;
        PinnedStickerScaleAnimation animation;

        bool operator==(const FrameChange&) const = default;
    };

    explicit FakePinWindowHandle(QRectF initialFrame = QRectF(100, 100, 400, 200))
        : currentFrame(initialFrame)
    {
    }

    QRectF frame() const override { return currentFrame; }
    void setFrame(const QRectF& frame, PinnedStickerScaleAnimation animation,
                  std::function<void()> completion) override
    {
        currentFrame = frame;
        frameChanges.push_back({frame, animation});
        if (!completion) return;
        if (animation == PinnedStickerScaleAnimation::immediate)
            completion();
        else
            pendingCompletions.push_back(std::move(completion));
    }
    qreal backingScaleFactor() const override { return backingFactor; }
    std::optional<QRectF> currentScreenFrame() const override { return ownScreenFrame; }
    std::vector<PinnedStickerScreenBounds> screens() const override { return attachedScreens; }
    QPointF cursorPosition() const override { return cursor; }

    bool isVisible() const override { return visible; }
    void orderOut() override
    {
        visible = false;
        ++orderOutCount;
    }
    void orderFrontRegardless() override
    {
        visible = true;
        ++orderFrontCount;
    }
    void setLevel(int level) override { currentLevel = level; }
    int level() const override { return currentLevel; }
    void suppressPassiveKeyRestoration() override { keyFocusGate = true; }
    void close() override
    {
        visible = false;
        if (onClose) onClose();
        ++closeCount;
    }

    // Runs the completions of animated frame changes.
    void finishAnimations()
    {
        auto completions = std::exchange(pendingCompletions, {});
        for (auto& completion : completions)
            completion();
    }

    QRectF currentFrame;
    std::vector<FrameChange> frameChanges;
    std::vector<std::function<void()>> pendingCompletions;
    qreal backingFactor = 2.0;
    std::optional<QRectF> ownScreenFrame;
    std::vector<PinnedStickerScreenBounds> attachedScreens;
    QPointF cursor{-10000, -10000};
    bool visible = false;
    int orderOutCount = 0;
    int orderFrontCount = 0;
    int currentLevel = pinnedStickerWindowLevel;
    bool keyFocusGate = false;
    int closeCount = 0;
    // What the window's owner does when it closes.
    std::function<void()> onClose;
    // Set by the owner's close: whether the owner still existed after reporting the close.
    bool ownerAliveAfterClose = false;
};

} // namespace tulvo
