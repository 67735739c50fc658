#pragma once

// An image pin's transform view that records what it is asked and holds the animation callbacks
// until the test lets the animation run on.

#include "pinsession/PinnedImageTransformAnimating.h"

#include <utility>
#include <vector>

namespace tulvo {

class FakePinnedImageTransformAnimating : public PinnedImageTransformAnimating {
public:
    struct Transform {
        int rotationQuarterTurns = 0;
        bool flipHorizontal = false;
        bool flipVertical = false;

        bool operator==(const Transform&) const = default;
    };

    void applyViewportUnitRect(const std::optional<QRectF>& unitRect) override
    {
        viewports.push_back(unitRect);
    }
    void animateRotation90Clockwise(const QRectF& targetWindowFrame, std::function<void()> onSpinFinished,
                                    std::function<void()> completion) override
    {
        rotationTargets.push_back(targetWindowFrame);
        pendingSpinFinished = std::move(onSpinFinished);
        pendingCompletion = std::move(completion);
    }
    void animateFlipHorizontal(std::function<void()> completion) override
    {
        ++horizontalFlips;
        pendingCompletion = std::move(completion);
    }
    void animateFlipVertical(std::function<void()> completion) override
    {
        ++verticalFlips;
        pendingCompletion = std::move(completion);
    }
    void commitDisplayedTransform(int rotationQuarterTurns, bool flipHorizontal, bool flipVertical) override
    {
        commits.push_back({rotationQuarterTurns, flipHorizontal, flipVertical});
    }

    // Ends the running animation: the spin (for a turn), then the completion.
    void finishAnimation()
    {
        if (auto spin = std::exchange(pendingSpinFinished, {})) spin();
        if (auto completion = std::exchange(pendingCompletion, {})) completion();
    }

    std::vector<std::optional<QRectF>> viewports;
    std::vector<QRectF> rotationTargets;
    int horizontalFlips = 0;
    int verticalFlips = 0;
    std::vector<Transform> commits;
    std::function<void()> pendingSpinFinished;
    std::function<void()> pendingCompletion;
};

} // namespace tulvo
