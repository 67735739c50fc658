#pragma once

// Where the visible part of a turned, mirrored and zoomed image lands in a view. The displayed image
// is the source turned clockwise by quarter turns, then mirrored left to right and/or top to bottom
// in its turned orientation; `unitRect` picks a part of that displayed image (unit coordinates,
// origin at its top-left corner) and stretches it over the view, each axis on its own.
//
// Coordinates are y-down throughout; image coordinates are the image's pixels. Pure; any thread.

#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <optional>

class QImage;
class QPainter;

namespace tulvo::PinnedImageCropGeometry {

// Whether the plain, whole-image display cannot show the image: a viewport, a turn or a mirror.
bool needsCropDisplay(const std::optional<QRectF>& viewportUnitRect, int quarterTurns, bool flipHorizontal,
                      bool flipVertical);

// The size of the displayed image: the sides swapped for an odd number of turns.
QSizeF displayedSize(QSizeF imageSize, int quarterTurns);

// Maps image coordinates to view coordinates so that `unitRect` of the displayed image fills
// `bounds`. Nothing when the image, the unit rectangle or the bounds are empty.
std::optional<QTransform> imageToView(QSizeF imageSize, int quarterTurns, bool flipHorizontal,
                                      bool flipVertical, const QRectF& unitRect, const QRectF& bounds);

// The part of the image the view shows: the bounds mapped back into the image, clipped to it.
// Empty when nothing is shown.
QRectF visibleSourceRect(QSizeF imageSize, int quarterTurns, bool flipHorizontal, bool flipVertical,
                         const QRectF& unitRect, const QRectF& bounds);

// Draws that part of `image` over `bounds` with smooth scaling; draws nothing when it is empty.
void drawVisiblePart(QPainter& painter, const QImage& image, int quarterTurns, bool flipHorizontal,
                     bool flipVertical, const QRectF& unitRect, const QRectF& bounds);

// Where the plain display draws an image of `imageSize`: scaled to fit `bounds` (up or down), keeping
// its proportions, centred.
QRectF fittedRect(QSizeF imageSize, const QRectF& bounds);

} // namespace tulvo::PinnedImageCropGeometry
