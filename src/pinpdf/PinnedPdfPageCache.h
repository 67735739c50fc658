#pragma once

// Which drawn pages a PDF pin keeps, and which it still has to draw. The bound: only the pages the
// view wants (those that meet the visible part widened by one view height above and below) are kept
// or drawn, one image each; an image of any other page is dropped as soon as the view moves on, and
// a drawing that arrives for a page no longer wanted is thrown away. A page keeps its image at an
// older width (drawn scaled) until the drawing at the new width arrives. Main thread; a plain model
// without drawing, so the view decides when and where pages are drawn.

#include <QImage>

#include <map>
#include <vector>

namespace tulvo {

class PinnedPdfPageCache {
public:
    struct Changes {
        // Pages to draw now at the new width.
        std::vector<int> draw;
        // Pages whose drawing is under way but no longer wanted: it may be called off.
        std::vector<int> callOff;
        bool operator==(const Changes&) const = default;
    };

    // The pages wanted now, drawn `pixelWidth` pixels wide.
    Changes want(const std::vector<int>& pages, int pixelWidth);
    // A drawing of `page` at `pixelWidth` arrived (null: the page could not be drawn). Kept only when
    // the page is still wanted at that width; returns whether it was.
    bool deliver(int page, int pixelWidth, QImage image);

    // The page's image, possibly at an older width; null without one.
    const QImage* image(int page) const;
    // The page could not be drawn at the current width.
    bool failed(int page) const;
    bool isDrawing(int page) const;
    // The pages that hold an image, in order.
    std::vector<int> keptPages() const;
    qsizetype keptBytes() const;

private:
    struct Entry {
        QImage image;
        int imageWidth = 0;
        bool failed = false;
        bool drawing = false;
    };

    std::map<int, Entry> m_pages;
    int m_pixelWidth = 0;
};

} // namespace tulvo
