#include "pinpdf/PinnedPdfPageLayout.h"

#include <algorithm>

namespace tulvo {

PinnedPdfPageLayout PinnedPdfPageLayout::make(const std::vector<QSizeF>& pagePoints, double viewWidth)
{
    PinnedPdfPageLayout layout;
    if (pagePoints.empty() || viewWidth <= 0) return layout;
    std::vector<QSizeF> sizes = pagePoints;
    const auto readable =
        std::find_if(sizes.begin(), sizes.end(), [](QSizeF size) { return !size.isEmpty(); });
    if (readable == sizes.end()) return layout;
    QSizeF previous = *readable;
    double widest = 0;
    for (QSizeF& size : sizes) {
        if (size.isEmpty())
            size = previous;
        else
            previous = size;
        widest = std::max(widest, size.width());
    }
    layout.scale = viewWidth / widest;
    double y = 0;
    for (const QSizeF& size : sizes) {
        const QSizeF shown = size * layout.scale;
        layout.pages.emplace_back(QPointF((viewWidth - shown.width()) / 2, y), shown);
        y += shown.height() + pageGap;
    }
    layout.contentHeight = y - pageGap;
    return layout;
}

std::vector<int> PinnedPdfPageLayout::pagesMeeting(double top, double bottom) const
{
    std::vector<int> found;
    if (bottom <= top) return found;
    // The pages lie in order: find the first one ending below `top`, then walk on.
    const auto first = std::partition_point(pages.begin(), pages.end(),
                                            [top](const QRectF& page) { return page.bottom() <= top; });
    for (auto page = first; page != pages.end() && page->top() < bottom; ++page)
        found.push_back(int(page - pages.begin()));
    return found;
}

} // namespace tulvo
