#pragma once

// Where the pages of a PDF pin lie: one column, every page scaled by the same factor so that the
// widest page fills the view's width, the others centred, a gap between pages. Coordinates are the
// column's own, y down from the top of the first page. A plain value; no I/O.

#include <QRectF>
#include <QSizeF>

#include <vector>

namespace tulvo {

struct PinnedPdfPageLayout {
    // Between two pages; the area around the pages is clear.
    static constexpr double pageGap = 8;

    // Page sizes in points; a page of empty size (unreadable) takes the size of the page before it,
    // or of the first readable one.
    static PinnedPdfPageLayout make(const std::vector<QSizeF>& pagePoints, double viewWidth);

    // The pages that meet the band from `top` to `bottom` (exclusive), first to last; empty without.
    std::vector<int> pagesMeeting(double top, double bottom) const;

    // Logical pixels per point.
    double scale = 0;
    std::vector<QRectF> pages;
    double contentHeight = 0;

    bool operator==(const PinnedPdfPageLayout&) const = default;
};

} // namespace tulvo
