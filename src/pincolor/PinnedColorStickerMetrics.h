#pragma once

// The swatch grid of a colour pin: at most six swatches a row, all cells the same size, row 0 at the
// top; the size a new colour pin opens at, its smallest side, and which swatch lies under a point.
//
// Pure functions; any thread.

#include <QPointF>
#include <QSizeF>

#include <optional>

namespace tulvo::PinnedColorStickerMetrics {

// The smallest width and height of a colour pin.
inline constexpr double minimumSide = 72;
inline constexpr int maxColumns = 6;
// One colour opens as a card; several as cells of this size.
inline constexpr QSizeF singleColorSize{220, 180};
inline constexpr QSizeF cellSize{104, 148};

struct Grid {
    int columns = 1;
    int rows = 1;
    bool operator==(const Grid&) const = default;
};

// The grid for `count` colours (fewer than one counts as one).
Grid grid(int count);
// The content size a new pin of `count` colours opens at.
QSizeF initialSize(int count);
// The index of the swatch under `point` of a content of `size` holding `count` colours; none off the
// grid and on the empty cells of the last row. The point's y grows upward from the bottom edge.
std::optional<int> index(QPointF point, QSizeF size, int count);

} // namespace tulvo::PinnedColorStickerMetrics
