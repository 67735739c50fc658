#pragma once

// How a selected rectangle looks and reacts, wherever one is shown (the overlay's region, a crop
// frame): its accent border, its eight handles (four corner brackets and four edge bars), the
// handle under the pointer, the resize cursor of a handle and the resize that dragging one makes.
// Every user passes the same constants, so a selection looks and reacts the same everywhere.
//
// Coordinates are the caller's view coordinates, y down; `top` handles sit on the smaller-y edge,
// which is the upper edge on screen. The drawing functions paint with the painter they are given
// (main thread); the geometry is pure.

#include "annotation/SelectionHandles.h"
#include "screenshotoverlay/ScreenshotSelectionGeometry.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <array>
#include <optional>
#include <utility>

class QPainter;

namespace tulvo::RegionSelectionChrome {

using annotation::RectHandle;

inline constexpr double borderWidth = 1.5;
// How far a corner bracket runs along each of its two edges, and half an edge bar's length.
inline constexpr double bracketLeg = 20;
inline constexpr double edgeBarHalfLength = 13;
// A handle is an accent stroke over a wider white one, so it shows on any picture.
inline constexpr double handleOutlineWidth = 5.5;
inline constexpr double handleCoreWidth = 3.5;
inline constexpr double highlightedOutlineWidth = 7;
inline constexpr double highlightedCoreWidth = 5;
// The minimum size a crop frame keeps when resized by a handle.
inline constexpr double cropMinimumSize = 24;

// The hit test and the resize, shared with the overlay's own geometry.
using ScreenshotSelectionGeometry::distanceToSegment;
using ScreenshotSelectionGeometry::handleHit;
using ScreenshotSelectionGeometry::resized;

// The eight handles with their anchor points (a corner, or the middle of an edge), in handle order.
std::array<std::pair<RectHandle, QPointF>, 8> handleEntries(const QRectF& rect);

// The open path of one handle: a bracket along the two edges of a corner, or a bar across the
// middle of an edge.
QPainterPath handleShape(const QRectF& rect, RectHandle handle);

// The radius the border is drawn with: at most half the shorter side; 0 (square corners) for none.
double borderRadius(const QRectF& rect, double cornerRadius);

// Strokes the border in `accent`, centred on the rectangle's edges, rounded by `cornerRadius`.
void strokeBorder(QPainter& painter, const QRectF& rect, double cornerRadius, const QColor& accent);

// Draws all eight handles; `highlight` (the hovered handle, else the dragged one) is drawn last
// and wider.
void drawHandles(QPainter& painter, const QRectF& rect, std::optional<RectHandle> highlight, const QColor& accent);

// The resize cursor shown over a handle (a Qt::CursorShape): the diagonal arrow of a corner, the
// vertical or horizontal arrow of an edge.
Qt::CursorShape cursorShape(RectHandle handle);

} // namespace tulvo::RegionSelectionChrome
