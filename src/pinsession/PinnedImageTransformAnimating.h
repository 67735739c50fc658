#pragma once

// The view that draws an image pin's transform: it shows the visible part of a zoomed image and
// animates quarter turns and mirror flips. The image pin's view implements it; the session state
// holds it as a std::weak_ptr. Every call and callback happens on the GUI thread.

#include <QRectF>

#include <functional>
#include <optional>

namespace tulvo {

class PinnedImageTransformAnimating {
public:
    virtual ~PinnedImageTransformAnimating() = default;

    // Shows `unitRect` of the displayed (turned and mirrored) image, in unit coordinates with the
    // origin at the top-left corner, or the whole image for none.
    virtual void applyViewportUnitRect(const std::optional<QRectF>& unitRect) = 0;
    // Spins the displayed content a quarter turn clockwise while the window moves to
    // `targetWindowFrame`; calls `onSpinFinished` when the spin is over (before the view resets its
    // displayed transform) and `completion` at the very end.
    virtual void animateRotation90Clockwise(const QRectF& targetWindowFrame,
                                            std::function<void()> onSpinFinished,
                                            std::function<void()> completion) = 0;
    virtual void animateFlipHorizontal(std::function<void()> completion) = 0;
    virtual void animateFlipVertical(std::function<void()> completion) = 0;
    // Makes the displayed transform equal to the given state without animation.
    virtual void commitDisplayedTransform(int rotationQuarterTurns, bool flipHorizontal,
                                          bool flipVertical) = 0;
};

} // namespace tulvo
