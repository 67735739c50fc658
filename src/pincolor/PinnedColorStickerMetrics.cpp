#include "pincolor/PinnedColorStickerMetrics.h"

#include <algorithm>
#include <cmath>

namespace tulvo {

PinnedColorStickerMetrics::Grid PinnedColorStickerMetrics::grid(int count)
{
    const int n = std::max(count, 1);
    const int columns = std::min(n, maxColumns);
    return {columns, (n + columns - 1) / columns};
}

QSizeF PinnedColorStickerMetrics::initialSize(int count)
{
    if (count < 2) return singleColorSize;
    const Grid cells = grid(count);
    return {cells.columns * cellSize.width(), cells.rows * cellSize.height()};
}

std::optional<int> PinnedColorStickerMetrics::index(QPointF point, QSizeF size, int count)
{
    if (count <= 0 || !(size.width() > 0) || !(size.height() > 0)) return std::nullopt;
    const Grid cells = grid(count);
    const double column = std::trunc(point.x() / (size.width() / cells.columns));
    const double row = std::trunc((size.height() - point.y()) / (size.height() / cells.rows));
    // Also refuses a point that is not a number.
    if (!(column >= 0 && column < cells.columns) || !(row >= 0 && row < cells.rows)) return std::nullopt;
    const int found = int(row) * cells.columns + int(column);
    if (found >= count) return std::nullopt;
    return found;
}

} // namespace tulvo
