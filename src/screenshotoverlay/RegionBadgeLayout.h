#pragma once

// Where the region badge (the region's size and the drop-shadow switch) and the size label of a
// region being dragged stand: at one corner of the region, just outside it on the corner's side
// when there is room on the display and nothing in the way, else just outside on the other side,
// else inside the corner.
//
// Coordinates are the overlay's logical pixels, origin at the display's top-left corner, y growing
// downward: a top corner is at the region's smaller y, and `above` lies at smaller y than the
// region. Pure functions; any thread.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <span>

namespace tulvo::RegionBadgeLayout {

// Between the region's edge and the badge, and between the badge and the display's edges.
inline constexpr double gap = 4;
inline constexpr double margin = 4;

enum class Corner { topLeft, topRight, bottomLeft, bottomRight };
enum class Slot { above, below, inside };

struct Placement {
    Slot slot = Slot::inside;
    QRectF frame;

    bool operator==(const Placement&) const = default;
};

bool isLeft(Corner corner);
bool isTop(Corner corner);

// The badge of `badgeSize` at `corner` of `region` on a display of `bounds`, clear of `avoiding`
// (such as the toolbar). Outside, the badge lines up with the region's left edge for a left corner
// and its right edge for a right one, moved into the display less `margin`; it is taken when it
// lies wholly in that area and overlaps nothing to avoid. Inside, it sits `gap` in from the corner,
// moved into the display sideways only.
Placement placement(QSizeF badgeSize, const QRectF& region, const QRectF& bounds, Corner corner,
                    std::span<const QRectF> avoiding);
QRectF frame(QSizeF badgeSize, const QRectF& region, const QRectF& bounds, Corner corner,
             std::span<const QRectF> avoiding);

// The corner of `rect` nearest to `point`; on equal distances the first in the order top-left,
// top-right, bottom-left, bottom-right.
Corner nearestCorner(QPointF point, const QRectF& rect);

} // namespace tulvo::RegionBadgeLayout
