#pragma once

// What the image and video thumbnail makers share: fitting into a square and PNG encoding.

#include <QByteArray>
#include <QSize>

#include <optional>

class QImage;

namespace tulvo::thumbnail_detail {

// The size that fits `size` into a maxPixel square without enlarging it: the longer side becomes
// min(maxPixel, longer side), the other keeps the aspect ratio (rounded to nearest, at least 1).
QSize fittedSize(QSize size, int maxPixel);

std::optional<QByteArray> encodePNG(const QImage& image);

// `picture` `factor` times smaller on each side, each pixel the mean of a block, made a few rows at
// a time (no whole copy of the picture); null when it cannot be made.
QImage reducedByBlocks(const QImage& picture, int factor);

// `picture` scaled smoothly down to `fitted`, through reducedByBlocks() where it is more than twice
// as large, so that no other copy of its size is made; null when it cannot be made.
QImage scaledDown(const QImage& picture, QSize fitted);

} // namespace tulvo::thumbnail_detail
