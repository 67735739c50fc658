#pragma once

// The size of a region as people read it on the overlay, in device pixels ("401 × 200"), and the
// box that text is shown in: on the region badge and on the label beside a region being dragged.
// Pure functions; any thread.

#include <QRectF>
#include <QSizeF>
#include <QString>

namespace tulvo::RegionSizeLabel {

// Room around the text inside its box: left and right, top and bottom.
inline constexpr double horizontalPadding = 6;
inline constexpr double verticalPadding = 3;
inline constexpr double cornerRadius = 4;

// The region's width and height times `scale` (device pixels per logical pixel), fractions
// dropped (a length a hair below a whole pixel counts as that pixel), joined by " × ". A size that
// is not finite reads as 0.
QString sizeText(const QRectF& region, double scale);

// The box of a text of `textSize`: the padding on every side, rounded up to whole pixels.
QSizeF boxSize(QSizeF textSize);

} // namespace tulvo::RegionSizeLabel
