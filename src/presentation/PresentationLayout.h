#pragma once

// The geometry of presentation mode, as pure functions: which displays are presented, where the
// floating toolbar goes and how its place is remembered as fractions of the screen, when a dragged
// toolbar docks to an edge and where a docked one sits, where the magnifier's lens goes beside the
// pointer, and how a drawn element follows a canvas to another size. Nothing here touches a window.
//
// Coordinates are Qt's global ones: logical pixels, origin at the top-left of the virtual desktop,
// y growing downward, so "top" is the smaller y. The area of the toolbar functions is the free area
// of the toolbar's screen (QScreen::availableGeometry). Two numbers keep the stored convention in
// which 0 is the bottom end and 1 the top end of the vertical axis, because they are written to the
// preferences: the relative origin's y fraction and the position along a left or right dock edge.
// The conversion between that convention and Qt's downward y happens here and nowhere else.

#include "annotation/AnnotationElement.h"
#include "annotation/Geometry.h"
#include "presentation/PresentationScope.h"
#include "presentation/PresentationToolbarDock.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo::PresentationLayout {

// The distance kept between the toolbar and the area's edges; also the inset of the docking band.
inline constexpr double kToolbarMargin = 12;
// How near an edge the pointer comes before a dragged horizontal toolbar docks there.
inline constexpr double kDockThreshold = 60;

// The displays to cover: every one for all screens; for the current screen exactly one, the pinned
// display when it is still there, else the pointer's, else the first; none without displays.
std::vector<std::uint32_t> displaysToPresent(PresentationScope scope, std::optional<std::uint32_t> pinned,
                                             std::optional<std::uint32_t> pointer,
                                             const std::vector<std::uint32_t>& available);

// Centred horizontally, its top 12 below the top of the area.
QPointF defaultToolbarOrigin(QSizeF barSize, const QRectF& area);
// The floating origin for fractions of the room left by the bar and the margins (each clamped to
// 0...1; y: 0 at the bottom, 1 at the top).
QPointF toolbarOrigin(QPointF relative, QSizeF barSize, const QRectF& area);
// The inverse: the fractions of an origin, 0 on an axis without room.
QPointF toolbarRelativeOrigin(QPointF origin, QSizeF barSize, const QRectF& area);
// The origin moved so the bar keeps 12 inside the area; a bar too big sticks to the left or top
// margin.
QPointF clampedToolbarOrigin(QPointF origin, QSizeF barSize, const QRectF& area);

// The right edge's docking distance for a horizontal bar held by its grip `gripX` from its left end.
double rightThreshold(double base, double horizontalBarWidth, double gripX);

struct HorizontalBar {
    double width = 0;
    double gripX = 0;
};

// The edge a dragged toolbar docks to with the pointer here: an edge within its limit (and, with a
// start point, nearer than the start point was) counts; the smallest distance over limit wins, ties
// in the order top, bottom, left, right; none when no edge counts.
std::optional<PresentationToolbarDock> dockEdge(QPointF pointer, std::optional<QPointF> from,
                                                const QRectF& area, double threshold,
                                                std::optional<HorizontalBar> horizontalBar);
// Where a docked bar sits: against `edge` inside the area inset by 12, at `along` (clamped to 0...1;
// 0 is the left or bottom end).
QRectF dockedFrame(PresentationToolbarDock edge, QSizeF barSize, double along, const QRectF& area);
// The inverse: the position of `frame` along `edge`, 0 when the bar fills the band.
double dockAlong(const QRectF& frame, PresentationToolbarDock edge, const QRectF& area);

// The magnifier's lens keeps this distance from the pointer: half the magnified square and 12.
double magnifierGap(double sourceSide);
// The lens right of and above the pointer, flipped on an axis where it would leave the area, and
// kept inside it (at its left or top edge when the lens is bigger).
QPointF magnifierOrigin(QPointF pointer, QSizeF size, double gap, const QRectF& area);

// A global rectangle in the coordinates of its display (origin at the display's top-left corner).
QRectF displayLocalRect(const QRectF& global, const QRectF& screenFrame);

// An element drawn on a canvas of size `from` carried to one of size `to`: points scale by axis,
// line widths, font sizes and bends by the smaller factor; unchanged for an empty size or no change.
annotation::AnnotationElement rescaled(const annotation::AnnotationElement& element, QSizeF from, QSizeF to);
annotation::Geometry scaled(const annotation::Geometry& geometry, double sx, double sy);

} // namespace tulvo::PresentationLayout
