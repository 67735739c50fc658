#pragma once

// The thin strips along the edges of a text pin that resize its window instead of reaching the
// text or the scroll bar: 10 pixels at the left, top and bottom, only 4 at the right (where the
// scroll bar sits) and a 12 x 12 square in the bottom-right corner. The other three corners have no
// square of their own: a point near the top-left corner is on the left strip, one near the top-right
// corner on the right or the top strip.
//
// Qt's coordinates, y growing downward. Pure; any thread.

#include "pin/PinnedImageResizeGeometry.h"

#include <QPointF>
#include <QRectF>

#include <optional>

namespace tulvo::PinnedTextResizeStrips {

inline constexpr double kLeftWidth = 10;
inline constexpr double kRightWidth = 4;
inline constexpr double kTopHeight = 10;
inline constexpr double kBottomHeight = 10;
inline constexpr double kCornerSide = 12;

// The strip under `point` of a view whose bounds are `bounds`: bottomRight, left, right, top or
// bottom, tried in this order (limits inclusive); none outside the bounds or away from the edges.
std::optional<PinnedImageResizeEdge> edge(const QRectF& bounds, QPointF point);

} // namespace tulvo::PinnedTextResizeStrips
