#pragma once

// Where a pin's window goes: the pixel size of an image and its size in logical pixels on a
// display, the first frame of a new image pin, the attached displays, the rule that brings a pin back
// onto a visible screen area, and the region in which the pointer counts as over a pin and its
// chrome.
//
// Qt's global logical coordinates, y growing downward: "top" is the smaller y. "Rounded" is to the
// nearest whole pixel, halves away from zero. Pure, except `attached`, which reads the screens
// (GUI thread).

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <optional>
#include <vector>

namespace tulvo {

namespace PinnedImagePixelSize {
// The image's pixel size; a null image gives 1 x 1.
QSizeF of(const QImage& image);
// Among the pixel sizes of an image's representations (in order), the one of largest area (the
// earliest on a tie), ignoring sizes without pixels; none left gives `pointSize` raised to 1 x 1.
QSizeF largest(const std::vector<QSize>& representationPixelSizes, QSizeF pointSize);
} // namespace PinnedImagePixelSize

namespace PinnedImageReferenceSize {
// pixelSize / backingScaleFactor (no guard against 0).
QSizeF inPoints(QSizeF pixelSize, double backingScaleFactor);
} // namespace PinnedImageReferenceSize

// The first frame of an image pin and the scale it shows the image at (1 is 100 %).
struct PinnedImageInitialLayout {
    QRectF frame;
    double scale = 1;

    // Shrinks `originalSize` (each side raised to 1) uniformly until it fits `visibleFrame`, never
    // enlarging it, and centres it there; size and origin rounded, scale not.
    static PinnedImageInitialLayout fit(QSizeF originalSize, const QRectF& visibleFrame);

    bool operator==(const PinnedImageInitialLayout&) const = default;
};

// A display's whole frame and its frame without panels and docks.
struct PinnedStickerScreenBounds {
    QRectF frame;
    QRectF visibleFrame;

    // One per screen of the application, in the system's order; none without screens.
    static std::vector<PinnedStickerScreenBounds> attached();

    bool operator==(const PinnedStickerScreenBounds&) const = default;
};

namespace PinnedStickerOnScreenPlacement {
// `frame` moved (same size) into the visible frame of the display whose whole frame it overlaps
// most (the earliest on a tie): a frame wider than that area is aligned to its left edge, a taller
// one to its top edge; one that sticks out on one side is moved back just inside; one inside (or
// exactly touching an edge) stays. The shifts are rounded. None when it overlaps no display.
std::optional<QRectF> frame(const QRectF& frame, const std::vector<PinnedStickerScreenBounds>& screens);
} // namespace PinnedStickerOnScreenPlacement

namespace PinnedImageHoverRegion {
// The pin's frame joined with every chrome frame (a null rectangle adds nothing).
QRectF interactionFrame(const QRectF& imageFrame, const std::vector<QRectF>& controlsFrames);
} // namespace PinnedImageHoverRegion

} // namespace tulvo
