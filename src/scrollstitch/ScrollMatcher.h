#pragma once

// Band matching of scrolling capture: slides a horizontal band of rows of the newer frame's patch
// over the older one's and scores candidate displacements (mean absolute difference and normalised
// cross-correlation), picks local minima, refines a candidate, trims bands to a content region, finds
// unchanged runs at the top and bottom of a frame, and probes for sideways movement.
//
// Convention (as for ScrollPatch): `next` is the newer patch, `prev` the older one, displacement d
// pairs row y of `next` with row y + d of `prev`. A band and d are usable when start >= 0,
// next.height >= end, start + d >= 0 and prev.height >= end + d; scores of unusable combinations are
// nothing. The MAD operations need patches of equal width (callers guarantee it); the correlations
// give nothing on a width mismatch. No operation has side effects.

#include "scrollstitch/ScrollPatch.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tulvo {

// Rows start ..< start + height of the newer patch.
struct ScrollBand {
    std::int64_t start = 0;
    std::int64_t height = 0;

    std::int64_t end() const { return start + height; }
    // Whether the band and displacement d pair rows inside both patches.
    bool isUsable(const ScrollPatch& next, const ScrollPatch& prev, std::int64_t delta) const
    {
        return start >= 0 && height >= 0 && next.height >= end() && start + delta >= 0 &&
               prev.height >= end() + delta;
    }
    bool operator==(const ScrollBand&) const = default;
};

// A candidate displacement and its score; lower is better.
struct ScrollCandidate {
    std::int64_t delta = 0;
    double mad = 0;

    bool operator==(const ScrollCandidate&) const = default;
};

// Displacements lower ... upper, both included.
struct ScrollDeltaRange {
    std::int64_t lower = 0;
    std::int64_t upper = 0;
};

// Row counts at the top and at the bottom of a frame.
struct ScrollRuns {
    std::int64_t top = 0;
    std::int64_t bottom = 0;

    bool operator==(const ScrollRuns&) const = default;
};

namespace ScrollMatcher {

// Mean absolute difference of the band of `next` and the rows d below it in `prev`.
std::optional<double> bandMAD(const ScrollPatch& next, const ScrollPatch& prev, ScrollBand band,
                              std::int64_t delta);
// One band MAD per displacement of the range, ascending; nothing entries for unusable ones.
std::vector<std::optional<double>> bandScores(const ScrollPatch& next, const ScrollPatch& prev,
                                              ScrollBand band, ScrollDeltaRange deltas);
// The local minima (ties included) of a score profile whose entry i stands for displacement base + i,
// at most `gate`, best first (stable: equal scores keep ascending displacements), each at least
// `separation` from those accepted before; at most `limit` but at least one when any minimum exists.
std::vector<ScrollCandidate> localMinima(std::span<const std::optional<double>> scores, std::int64_t base,
                                         double gate, std::int64_t limit, std::int64_t separation);
// The lowest band MAD for displacements around - window ... around + window inside `bounds`; the
// smallest displacement wins ties.
std::optional<ScrollCandidate> refine(const ScrollPatch& next, const ScrollPatch& prev, ScrollBand band,
                                      std::int64_t around, std::int64_t window, ScrollDeltaRange bounds);
// Band correlation over the range: the best correlation must reach `threshold` and stand out (too
// many displacements within 0.05 of it make the answer ambiguous); among those within 0.02 of it the
// one closest to `predicted` is chosen. Its score is (1 - best correlation) x 255.
std::optional<ScrollCandidate> bandNCC(const ScrollPatch& next, const ScrollPatch& prev, ScrollBand band,
                                       ScrollDeltaRange deltas, double threshold, std::int64_t predicted);
// The band moved down (never up) so that its `prev` rows start at the region top, and clipped so
// that both its `next` and `prev` rows end by the region bottom (exclusive); nothing when fewer than
// minRows rows are left.
std::optional<ScrollBand> adjustedBand(ScrollBand band, std::int64_t delta, std::int64_t regionTop,
                                       std::int64_t regionBottom, std::int64_t minRows);
std::optional<double> adjustedMAD(const ScrollPatch& next, const ScrollPatch& prev, ScrollBand nominal,
                                  std::int64_t delta, std::int64_t regionTop, std::int64_t regionBottom,
                                  std::int64_t minRows);
std::optional<double> adjustedNCC(const ScrollPatch& next, const ScrollPatch& prev, ScrollBand nominal,
                                  std::int64_t delta, std::int64_t regionTop, std::int64_t regionBottom,
                                  std::int64_t minRows);
// Pearson correlation of the band of `next` and the rows d below it in `prev`; nothing when either
// side is flat.
std::optional<double> bandPearson(const ScrollPatch& next, const ScrollPatch& prev, ScrollBand band,
                                  std::int64_t delta);
// Leading and trailing rows that did not change in place (row MAD <= staticThreshold); top + bottom
// never exceeds the height. Patches of the same size.
ScrollRuns identicalRuns(const ScrollPatch& prev, const ScrollPatch& next, double staticThreshold);
// Rows at the top and bottom that stayed in place although the content scrolled by d (a fixed
// header, toolbar or footer). The two runs may overlap. Patches of the same size.
ScrollRuns stickyRuns(const ScrollPatch& prev, const ScrollPatch& next, std::int64_t delta,
                      double staticThreshold);
// Whether the two patches show the same content shifted left or right, judged on up to `bands`
// bands of `bandRows` rows spread between 15 % margins at the top and bottom.
bool showsHorizontalShift(const ScrollPatch& prev, const ScrollPatch& next, std::int64_t bands,
                          std::int64_t bandRows);

} // namespace ScrollMatcher

} // namespace tulvo
