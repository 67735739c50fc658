#pragma once

// Column-block overlap scoring of scrolling capture: candidate displacements scored per vertical
// strip of the patch (a column block), so that a sidebar or a part of the window that changes on its
// own does not spoil the score, and the block scores combined robustly (trimmed means, minima across
// candidates, medians of block correlations, blocks that never change).
//
// Conventions as in ScrollMatcher. Column blocks: for width W and `blocks` (> 0) requested, block
// width b = max(1, W / blocks), count n = W / b, block k covers columns k b ..< k b + b. Region:
// rows regionTop ..< regionBottom of `next` carry the scrolling content. `texture` is next's
// rowTexture(); rows whose texture is below `textureGate` carry no information and are skipped.
// The row comparisons need equal widths (callers guarantee it); fixedBlocks and the correlations
// give nothing on a width mismatch. A block count below 1 gives nothing.

#include "scrollstitch/ScrollMatcher.h"
#include "scrollstitch/ScrollPatch.h"

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace tulvo::ScrollOverlap {

// One mean absolute difference per block over the textured region rows whose shifted rows stay in
// the region; nothing with fewer than 16 such rows or fewer than 6 textured ones.
std::optional<std::vector<double>> blockProfile(const ScrollPatch& next, const ScrollPatch& prev,
                                                std::int64_t delta, std::int64_t regionTop,
                                                std::int64_t regionBottom, std::span<const float> texture,
                                                float textureGate, std::int64_t blocks);
// The block profile's mean with the highest quarter of the blocks left out.
std::optional<double> trimmedScore(const ScrollPatch& next, const ScrollPatch& prev, std::int64_t delta,
                                   std::int64_t regionTop, std::int64_t regionBottom,
                                   std::span<const float> texture, float textureGate, std::int64_t blocks);
// Whole-row MAD over the textured region rows per displacement, ascending; nothing where fewer than
// minRows rows stay in the region.
std::vector<std::optional<double>> denseScores(const ScrollPatch& next, const ScrollPatch& prev,
                                               ScrollDeltaRange deltas, std::int64_t regionTop,
                                               std::int64_t regionBottom, std::span<const float> texture,
                                               float textureGate, std::int64_t minRows);
// Per candidate profile, its mean over the blocks (not excluded) where at least one candidate's value
// is <= tau; the largest finite double for every candidate when no block qualifies.
std::vector<double> jointScores(std::span<const std::vector<double>> profiles, double tau,
                                const std::set<std::int64_t>& excluding);
// The blocks that stayed unchanged in place over rows y0 ..< y1 though textured (a sidebar or fixed
// panel); flat blocks never count.
std::set<std::int64_t> fixedBlocks(const ScrollPatch& next, const ScrollPatch& prev, std::int64_t y0,
                                   std::int64_t y1, std::int64_t blocks, float rowTolerance,
                                   float minTexture);
// Median of the per-block Pearson correlations of the band against prev shifted by d, over blocks
// textured on both sides (at least 3).
std::optional<double> blockPearson(const ScrollPatch& next, const ScrollPatch& prev, ScrollBand band,
                                   std::int64_t delta, std::int64_t blocks);
// The band of `next` slid over every row position p of `window` (band row i against window row
// p + i): the block-median correlation per position, nothing where fewer than 3 blocks correlate.
// Empty for an unusable band; nothing when fewer than 3 blocks of the band are textured.
std::optional<std::vector<std::optional<double>>>
blockPearsonScan(const ScrollPatch& next, const ScrollPatch& window, ScrollBand band, std::int64_t blocks);
// One correlation pooled over the columns of the band that have vertical structure; nothing when no
// column is textured, 0 when prev is flat over them.
std::optional<double> texturedColumnPearson(const ScrollPatch& next, const ScrollPatch& prev, ScrollBand band,
                                            std::int64_t delta);

} // namespace tulvo::ScrollOverlap
