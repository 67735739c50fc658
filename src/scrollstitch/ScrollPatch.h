#pragma once

// Gray samples of scrolling-capture frames, on which all band, block and canvas matching works.
//
// A ScrollPatch keeps every pixel row of its frame but at most a given number of columns (the frame
// squeezed sideways), as 32-bit float gray levels 0..255, row-major. Patch rows are frame pixel rows,
// so every displacement found on patches is in frame pixels. Gray = (77 R + 150 G + 29 B) / 256
// whatever the byte order of the frame.
//
// Comparisons follow one convention: `next` is the newer frame's sample, `prev` the older one's,
// and a displacement d pairs row y of `next` with row y + d of `prev` (positive d: the content moved
// up). They require samples of equal width and indices inside the samples; callers compare frame
// sizes first. Pure values, any thread.

#include "scrollstitch/ScrollImage.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tulvo {

// Rows lower ..< upper.
struct ScrollRowRange {
    std::int64_t lower = 0;
    std::int64_t upper = 0;
};

struct ScrollPatch {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::vector<float> pixels; // height x width, row y column x at y * width + x

    // A patch of `image` with min(maxColumns, usable width) columns and every row; the usable width
    // leaves out `trailingInset` columns at the right edge (a scroll bar) when 1 <= inset and
    // 4 x inset < image width. Nothing when the image is not valid or maxColumns < 1.
    static std::optional<ScrollPatch> make(const ScrollImage& image, std::int64_t maxColumns,
                                           std::int64_t trailingInset);

    // Gray bytes of the first `sourceWidth` pixels of every row, squeezed to `width` columns (box
    // filter), height x width row-major. Nothing when the image is not valid, either width is not
    // positive or sourceWidth exceeds the image's width.
    static std::optional<std::vector<std::uint8_t>> fastGray(const ScrollImage& image,
                                                             std::int64_t sourceWidth, std::int64_t width);

    // The columns at the right edge that samples of an image `imageWidth` wide leave out: the
    // requested inset when it is positive and leaves more than three quarters of the width, else 0.
    static std::int64_t usableInset(std::int64_t imageWidth, std::int64_t trailingInset);

    // Box-averaged smaller patch: height / rowScale rows and width / colScale columns (at least 1
    // each; rows and columns that do not fill a whole block are dropped). Unchanged when both scales
    // are below 2. Needs at least one row and colScale columns.
    ScrollPatch coarsened(std::int64_t rowScale, std::int64_t colScale) const;

    // Mean absolute difference of row y of this patch and row r of `other`, over all columns.
    double rowMAD(std::int64_t y, const ScrollPatch& other, std::int64_t r) const;
    // The same, counting only the columns x that changed in place, |self[y][x] - other[y][x]| >
    // inPlaceThreshold, but still dividing by the whole width.
    double changedRowMAD(std::int64_t y, const ScrollPatch& other, std::int64_t r,
                         float inPlaceThreshold) const;
    // Mean over the rows of `rows` of |self[y][x] - other[y][c]|; 0 for an empty range.
    double columnMAD(std::int64_t x, const ScrollPatch& other, std::int64_t c, ScrollRowRange rows) const;
    // Mean vertical gradient of column x over `rows`; 0 for fewer than 2 rows.
    double columnTexture(std::int64_t x, ScrollRowRange rows) const;
    // One value per row: mean |row y - row y + 1| over the columns; the last row repeats the one
    // above it ([0] for one row, empty for none).
    std::vector<float> rowTexture() const;

    const float* row(std::int64_t y) const { return pixels.data() + y * width; }
};

} // namespace tulvo
