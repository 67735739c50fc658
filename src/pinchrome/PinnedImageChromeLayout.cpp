#include "pinchrome/PinnedImageChromeLayout.h"

#include <algorithm>
#include <cmath>

namespace tulvo::PinnedImageChromeLayout {

Frames frames(const QRectF& pin, const QSizeF& leadingSize, const QSizeF& centerSize,
              const QSizeF& trailingSize, bool prefersOutside)
{
    const double maxHeight = std::max({leadingSize.height(), centerSize.height(), trailingSize.height()});
    // The row's top when it stands above the pin, its bottom line outsideGap above the pin's top.
    const double above = pin.top() - outsideGap - maxHeight;

    double leadingX = pin.left() + sideInset;
    double centerX = pin.center().x() - centerSize.width() / 2;
    double trailingX = pin.right() - sideInset - trailingSize.width();
    const bool fits = centerX >= pin.left() + sideInset && centerX >= leadingX + leadingSize.width() + gap &&
                      trailingX >= centerX + centerSize.width() + gap;

    double bottom = 0;
    if (fits && pin.height() >= maxHeight + sideInset) {
        // Inside: the row's top 8 points below the pin's top.
        bottom = prefersOutside ? above + maxHeight : pin.top() + sideInset + maxHeight;
    } else if (fits && prefersOutside) {
        bottom = above + maxHeight;
    } else {
        bottom = above + maxHeight;
        leadingX = pin.left() + sideInset;
        centerX = leadingX + leadingSize.width() + gap;
        trailingX = centerX + centerSize.width() + gap;
        if (trailingX + trailingSize.width() > pin.right() + sideInset) {
            const double rowWidth =
                leadingSize.width() + gap + centerSize.width() + gap + trailingSize.width();
            leadingX = pin.center().x() - rowWidth / 2;
            centerX = leadingX + leadingSize.width() + gap;
            trailingX = centerX + centerSize.width() + gap;
        }
    }
    // Each panel's bottom on the shared line.
    const auto place = [bottom](double x, const QSizeF& size) {
        return QRectF(std::round(x), std::round(bottom - size.height()), size.width(), size.height());
    };
    return {place(leadingX, leadingSize), place(centerX, centerSize), place(trailingX, trailingSize)};
}

} // namespace tulvo::PinnedImageChromeLayout
