#pragma once

// The geometry of choosing a region on the selection overlay: the rectangle a drag describes, the
// pixel grid a committed region keeps to, the edges a dragged point snaps to, the region's handles
// under the pointer and the resize that dragging one of them makes.
//
// Coordinates are the overlay's own: logical pixels of its display, origin at the display's
// top-left corner, y growing downward (Qt's). Handle names follow the same orientation, so `top`
// is the region's smaller-y edge, which is also the edge on top on screen. Pure functions; any
// thread.

#include "annotation/SelectionHandles.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace tulvo::ScreenshotSelectionGeometry {

using annotation::RectHandle;

// A drag narrower or lower than this selects nothing.
inline constexpr double minimumSide = 2;
// A dragged point snaps to an edge nearer than this on its axis.
inline constexpr double snapDistance = 8;
// The edges under the pointer are looked up again once it is this far from the last look-up.
inline constexpr double snapRequeryDistance = 6;
// Element frames narrower or lower than this are no snap candidates.
inline constexpr double minimumSnapCandidateSide = 8;
// The reach of the region's handles: outside (and, by default, inside) the region, along the
// corners' legs, and inside the region on the overlay, where a press should rather move it.
inline constexpr double handleTolerance = 10;
inline constexpr double handleLeg = 20;
inline constexpr double overlayInnerHandleTolerance = 4;

// The rectangle of a drag from `start` to `current` (a square when `constrained`, centred on
// `start` when `fromCenter`), cut to `bounds`; nothing when what is left is narrower or lower than
// `minimumSide`.
std::optional<QRectF> liveSelection(QPointF start, QPointF current, const QRectF& bounds, bool constrained,
                                    bool fromCenter);

// The rectangle whose four edges lie on the nearest device pixel (`scale` device pixels per
// logical pixel, halves away from zero); unchanged for a scale that is not positive.
QRectF snapToPixels(const QRectF& rect, double scale);

// The rectangle moved, never resized, into a display of `bounds` (origin at zero); one larger than
// the display on an axis keeps its size and starts at 0 on that axis.
QRectF clampToBounds(const QRectF& rect, QSizeF bounds);

// The point moved into the display: x within 0 ... width, y within 0 ... height.
QPointF clampToBounds(QPointF point, QSizeF bounds);

// Whether the edges under `point` must be looked up again: always after a look-up was dropped,
// else once the point is `snapRequeryDistance` or more from the last one.
bool needsSnapQuery(const std::optional<QPointF>& lastQueryPoint, QPointF point);

// The rectangles a drag snaps to, innermost first: the frames of the interface elements under the
// pointer (innermost first) cut to the display, without those that miss it or are smaller than
// `minimumSnapCandidateSide` either way, then the frame of the window under the pointer.
std::vector<QRectF> snapCandidates(std::span<const QRectF> elementFrames, const QRectF& windowRect,
                                   QSizeF bounds);

// The point with each axis moved onto the nearest candidate edge that is nearer than
// `snapDistance`, or left alone. On equal distances the earlier candidate wins, and within one
// candidate its smaller-coordinate edge; the two axes may snap to different candidates.
QPointF snappedDragPoint(QPointF point, std::span<const QRectF> candidates);

// The corner radius a region is drawn with: `radius`, but at most half its shorter side and never
// below 0.
double cornerRadius(const QRectF& rect, double radius);

// The distance from `point` to the segment from `a` to `b`.
double distanceToSegment(QPointF point, QPointF a, QPointF b);

// The handle of `rect` under `point`: the corners (each two legs of `leg` along its edges) before
// the edges between them, a handle counting when the point is at most `innerTolerance` from it
// inside the rectangle (when given) and `tolerance` elsewhere. A point on the right or bottom edge
// counts as outside. Nothing when no handle is in reach.
std::optional<RectHandle> handleHit(const QRectF& rect, QPointF point, double tolerance = handleTolerance,
                                    double leg = handleLeg,
                                    std::optional<double> innerTolerance = std::nullopt);

// `rect` after dragging `handle` to `point` (first moved into `bounds`). The rectangle never
// flips: a moving edge stops `minSize` before the opposite edge, which stays where it is.
QRectF resized(const QRectF& rect, RectHandle handle, QPointF point, double minSize, const QRectF& bounds);

// The stored form of a global rectangle (the last region), "{{x, y}, {w, h}}", with every number
// read back exactly; and back again, none for a text that is not of that form.
QString regionText(const QRectF& global);
std::optional<QRectF> parseRegionText(const QString& text);

} // namespace tulvo::ScreenshotSelectionGeometry
