#include "screenshotoverlay/RegionSizeLabel.h"

#include <cmath>
#include <limits>

namespace tulvo::RegionSizeLabel {

namespace {

// A logical length times the scale lands a hair off a whole pixel (61 / 1.75 * 1.75 is a hair below
// 61); that hair must not cost a pixel.
constexpr double pixelTolerance = 1e-6;

// The number of whole device pixels; nothing sensible comes from a size that is not finite.
long long wholePixels(double length)
{
    const double truncated = std::trunc(length + std::copysign(pixelTolerance, length));
    if (!std::isfinite(truncated) || std::abs(truncated) > double(std::numeric_limits<long long>::max() / 2))
        return 0;
    return static_cast<long long>(truncated);
}

} // namespace

QString sizeText(const QRectF& region, double scale)
{
    const QRectF r = region.normalized();
    return QStringLiteral("%1 \u00D7 %2")
        .arg(wholePixels(r.width() * scale))
        .arg(wholePixels(r.height() * scale));
}

QSizeF boxSize(QSizeF textSize)
{
    return QSizeF(std::ceil(textSize.width() + 2 * horizontalPadding),
                  std::ceil(textSize.height() + 2 * verticalPadding));
}

} // namespace tulvo::RegionSizeLabel
