#pragma once

// Where a translation card goes, how large it may become and how it stays on screen. Pure rules, no
// windows: every rectangle here is in the desktop's y-up coordinates (origin at the bottom left of
// the primary display, "top" is the larger y), so a rectangle's x()/y() are its left and bottom
// edges. The card window converts to and from Qt's y-down coordinates at one place (toYDown /
// toYUp below).

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace tulvo::TranslationCardGeometry {

// Horizontal gap between cascade columns; two card origins closer than this in both x and y count
// as the same place.
inline constexpr double gap = 12;
// Distance of a new card from the right and top edges of the visible area, and the least distance
// from its left edge.
inline constexpr double edgeInset = 8;
// Downward step from one occupied place to the next.
inline constexpr double cascade = 26;
// A crowded screen gives up after this many steps and overlaps the last place.
inline constexpr int maximumCascadeMoves = 12;

// The bottom-left origin of a new card of `size` in the top-right corner of `bounds`, stepping down
// (then a column to the left) past the origins of the `occupied` card frames.
QPointF topRight(QSizeF size, QRectF bounds, const std::vector<QRectF>& occupied);

// The frame of a resize from the bottom-right corner: `initial` is the frame when the drag began,
// `delta` the pointer's move since (y-up: dragging down gives a negative height). The top-left
// corner stays; the size stays within minimum ... limit (the minimum wins over a smaller limit).
QRectF resized(QRectF initial, QSizeF delta, QSizeF minimum, QSizeF limit);

// The height of a stacked card: its content plus chrome, at most `limit` and the user's height,
// never below `minimum`.
double stackedHeight(double content, double chrome, double minimum, double limit,
                     std::optional<double> userHeight);

// `frame` with its top edge kept and the given height.
QRectF keepingTop(QRectF frame, double height);

// Whether the content needs to scroll inside a card of `cardHeight`.
bool scrolls(double contentHeight, double chrome, double cardHeight);

// `frame` shrunk to fit `visible` and moved inside it.
QRectF constrained(QRectF frame, QRectF visible);

// The one seam between these y-up rectangles and Qt's y-down global coordinates. `primary` is the
// primary screen's geometry in Qt's coordinates. Each undoes the other.
QRectF toYDown(QRectF yUp, QRectF primary);
QRectF toYUp(QRectF yDown, QRectF primary);
QPointF pointToYUp(QPointF yDown, QRectF primary);

} // namespace tulvo::TranslationCardGeometry
