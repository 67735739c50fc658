#pragma once

// Where the annotation toolbar floats beside the overlay's region: centred under the region when it
// fits there, else over it, else inside the region near its bottom edge; always at least 8 points
// inside the display. Once the user drags the toolbar it stays where it was dropped (its top-centre
// point, the manual anchor) until a region change would put the region under it.
//
// Coordinates are the overlay's logical pixels, origin at the display's top-left corner, y down.
// Pure; any thread.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace tulvo::FloatingToolbarPlacement {

// The toolbar keeps this far from the display's edges, this far from the region it stands beside,
// and, with no room beside the region, its bottom this far above the region's bottom edge.
inline constexpr double edgeMargin = 8;
inline constexpr double regionGap = 10;
inline constexpr double insideInset = 16;

struct Placement {
    QRectF frame;
    // Over the region (the toolbar's popovers then open downwards).
    bool above = false;

    bool operator==(const Placement&) const = default;
};

// The frame of a toolbar of `size` for `region` on a display of `display` size, at `manualAnchor`
// when the user placed it.
Placement place(QSizeF size, QSizeF display, const QRectF& region, std::optional<QPointF> manualAnchor);

// Where a toolbar of `size` stands at a manual anchor (its top-centre point, kept on the display).
QRectF manualFrame(QSizeF size, QSizeF display, QPointF anchor);

// Whether a region change to `newRegion` sends a dragged toolbar back to automatic placement: the
// toolbar at its anchor would cover part of the region.
bool dropsManualAnchor(QSizeF size, QSizeF display, QPointF anchor, const QRectF& newRegion);

// Follows a drag of the toolbar by its handle.
class Drag {
public:
    // The toolbar at `frame` was dragged by `translation` since the drag began (y down); the new
    // manual anchor.
    QPointF moved(QSizeF translation, bool isFirst, const QRectF& frame);
    // The drag ended; the manual anchor it left stays with the caller.
    void end() { m_start.reset(); }
    bool isDragging() const { return m_start.has_value(); }

private:
    // The toolbar's top-centre point when the drag began.
    std::optional<QPointF> m_start;
};

} // namespace tulvo::FloatingToolbarPlacement
