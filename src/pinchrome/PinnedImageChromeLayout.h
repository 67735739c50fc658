#pragma once

// Where the three chrome panels of a pin stand: in one row on a shared bottom line, 6 points above
// the pin's top edge (or inside the pin along its top edge, when asked and the pin is tall enough).
// Spread across the pin (the leading panel 8 points in from the left, the centre panel centred, the
// trailing one ending 8 points in from the right) when 8-point gaps fit between them; otherwise
// packed from the left with 8-point gaps, and centred over the pin when the packed row would reach
// more than 8 points past its right edge. An absent panel has size 0 by 0.
//
// Global coordinates, y down: "above the pin" is a smaller y. Corners are rounded to whole points,
// halves away from zero.

#include <QRectF>
#include <QSizeF>

namespace tulvo::PinnedImageChromeLayout {

inline constexpr double sideInset = 8;
inline constexpr double gap = 8;
inline constexpr double outsideGap = 6;

struct Frames {
    QRectF leading;
    QRectF center;
    QRectF trailing;
    bool operator==(const Frames&) const = default;
};

Frames frames(const QRectF& pin, const QSizeF& leadingSize, const QSizeF& centerSize,
              const QSizeF& trailingSize, bool prefersOutside);

} // namespace tulvo::PinnedImageChromeLayout
