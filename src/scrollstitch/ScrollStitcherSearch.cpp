// The displacement search of the stitcher: candidates from a band comparison (on coarse patches when
// the region allows), checked for texture and on a second band, with block-wise arbitration,
// full-resolution checks, a dense search over textured rows and a correlation fallback for the
// cases the band comparison leaves open.

#include "scrollstitch/ScrollStitcher.h"

#include "scrollstitch/ScrollFullGray.h"
#include "scrollstitch/ScrollMatcher.h"
#include "scrollstitch/ScrollOverlap.h"
#include "scrollstitch/ScrollPatch.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <set>

namespace tulvo {

namespace {

constexpr double kLargestScore = std::numeric_limits<double>::max();
// Rows whose mean vertical gradient is below this are flat; decisive answers need 0.55.
constexpr float kSearchFlatTexture = 0.35f;
constexpr float kDecisiveTexture = 0.55f;
// Band heights: 8 rows for regions under 32 rows, else a quarter of the region up to 240.
constexpr std::int64_t kSearchShortRegion = 32;
constexpr std::int64_t kShortBand = 8;
constexpr std::int64_t kMaxBand = 240;
constexpr std::int64_t kMinBandRows = 8;
constexpr std::int64_t kFineMinBandRows = 4;
// The coarse path needs 24 coarse rows and a range of at least 2 coarse rows either way.
constexpr std::int64_t kCoarseMinRows = 24;
constexpr std::int64_t kCoarseMinRange = 2;
constexpr double kCoarseGateSlack = 10;
constexpr std::int64_t kCoarseMaxMinima = 8;
constexpr std::int64_t kCoarseSeparation = 2;
// Adjacent coarse scores this close (relative to the larger) are one valley's floor.
constexpr double kHalfRowValleyTie = 0.1;
// How many of those valleys are refined, the lowest first.
constexpr std::size_t kHalfRowValleysRefined = 2;
constexpr std::int64_t kFineMaxMinima = 5;
constexpr std::int64_t kFineSeparation = 3;
constexpr std::int64_t kDistinctCandidates = 3;
constexpr std::int64_t kMidRefineWindow = 2;
constexpr double kMidMatchFactor = 1.5;
constexpr std::int64_t kDecisiveRivalDistance = 2;
constexpr double kDecisiveMargin = 3;
// Mid band: a third of the region down, stepped by 4 rows, moving rows penalised by 60.
constexpr std::int64_t kMidStep = 4;
constexpr std::int64_t kMidGap = 4;
constexpr double kMidPenalty = 60;
constexpr double kMidMinTexture = 0.5;
// Ranking.
constexpr double kRankingTie = 0.5;
constexpr std::int64_t kRankingRival = 4;
constexpr double kRankingMargin = 2;
constexpr std::int64_t kNearPrevious = 2;
constexpr std::int64_t kFallbackMaxBand = 64;
// Arbitration.
constexpr std::int64_t kBlocks = 12;
constexpr double kJointTau = 6;
constexpr float kFixedRowTolerance = 2;
constexpr float kFixedMinTexture = 1;
constexpr std::int64_t kArbitrationRival = 4;
constexpr std::size_t kMaxCloseCalls = 6;
// Full-resolution selection.
constexpr std::int64_t kFullBlocks = 24;
constexpr int kFullTolerance = 12;
constexpr std::int64_t kFullRowStep = 2;
constexpr std::int64_t kFullMinRows = 16;
constexpr double kFullFixedInPlace = 0.0005;
constexpr double kFullFixedEdges = 0.002;
constexpr double kFullTau = 0.03;
constexpr double kFullSeparation = 0.00005;
constexpr double kFullDecisive = 0.00002;
constexpr double kFullNearZero = 0.0001;
// Dense candidates.
constexpr std::int64_t kDenseMinRows = 6;
// Correlation fallback.
constexpr std::int64_t kNccMinRows = 8;
constexpr double kNccNear = 0.05;
constexpr double kNccPick = 0.02;
constexpr std::size_t kNccFewDeltas = 11;
constexpr std::int64_t kNccFewNear = 4;
constexpr double kNccAlone = 0.9;
constexpr double kNccSecondBandSlack = 0.05;

// The same sign as the previous displacement (0 counts as positive); 0 never matches.
bool followsPrevious(std::int64_t delta, std::int64_t previous)
{
    return previous >= 0 ? delta > 0 : delta < 0;
}

// The first strictly smallest adjusted band MAD over lo ... hi.
std::optional<ScrollCandidate> refinedAt(const ScrollPatch& next, const ScrollPatch& prev, ScrollBand band,
                                         std::int64_t lo, std::int64_t hi, std::int64_t regionTop,
                                         std::int64_t regionBottom)
{
    std::optional<ScrollCandidate> best;
    for (std::int64_t k = lo; k <= hi; ++k) {
        const auto mad =
            ScrollMatcher::adjustedMAD(next, prev, band, k, regionTop, regionBottom, kMinBandRows);
        if (mad && (!best || *mad < best->mad)) best = ScrollCandidate{k, *mad};
    }
    return best;
}

} // namespace

// Rows that match carry the same structure: a displacement that pairs most of the new frame's
// textured rows with flat rows of the reference cannot be right, however well the few blocks it is
// scored on agree. (A stretch of blank rows in the overlap lets the block scores of such a
// displacement look good on the blocks that happen to be empty.)
bool ScrollStitcher::texturesAgree(const std::vector<float>& prevTexture,
                                   const std::vector<float>& nextTexture, std::int64_t delta,
                                   std::int64_t regionTop, std::int64_t regionBottom) const
{
    const std::vector<float> masked = maskDynamic(nextTexture);
    const std::int64_t lo = std::max(regionTop, regionTop - delta);
    const std::int64_t hi = std::min(regionBottom, regionBottom - delta);
    std::int64_t textured = 0;
    std::int64_t paired = 0;
    for (std::int64_t y = lo; y < hi; ++y) {
        if (masked[static_cast<std::size_t>(y)] < kSearchFlatTexture) continue;
        ++textured;
        if (prevTexture[static_cast<std::size_t>(y + delta)] >= kSearchFlatTexture) ++paired;
    }
    return 2 * paired >= textured;
}

std::optional<ScrollBand> ScrollStitcher::selectMidBand(const std::vector<float>& texture,
                                                        std::int64_t regionTop, std::int64_t regionBottom,
                                                        std::int64_t bandH) const
{
    const std::int64_t rows = regionBottom - regionTop;
    const std::int64_t start = regionTop + std::max(rows / 3, bandH + kMidGap);
    if (start >= regionBottom - bandH) return std::nullopt;
    std::vector<double> prefix(texture.size() + 1, 0.0);
    for (std::size_t i = 0; i < texture.size(); ++i) {
        const double penalty = i < m_dynRows.size() ? kMidPenalty * m_dynRows[i] : 0.0;
        prefix[i + 1] = prefix[i] + texture[i] - penalty;
    }
    std::optional<std::int64_t> bestPos;
    double bestScore = 0;
    for (std::int64_t pos = start; pos <= regionBottom - bandH; pos += kMidStep) {
        const double score =
            prefix[static_cast<std::size_t>(pos + bandH)] - prefix[static_cast<std::size_t>(pos)];
        if (!bestPos || score > bestScore) {
            bestPos = pos;
            bestScore = score;
        }
    }
    if (!bestPos || bestScore / static_cast<double>(bandH) < kMidMinTexture) return std::nullopt;
    return ScrollBand{*bestPos, bandH};
}

std::optional<std::int64_t> ScrollStitcher::findDelta(const ScrollPatch& prev, const ScrollPatch& prevCoarse,
                                                      const ScrollPatch& next, const ScrollPatch& nextCoarse,
                                                      const std::vector<float>& nextTexture,
                                                      std::int64_t regionTop, std::int64_t regionBottom,
                                                      std::int64_t maxOffset)
{
    const std::int64_t rows = regionBottom - regionTop;
    const std::int64_t bandH = rows < kSearchShortRegion ? kShortBand : std::min(rows / 4, kMaxBand);
    const std::int64_t band = std::min(rows, bandH);
    const ScrollBand topBand{regionTop, band};

    const std::vector<float> texture = maskDynamic(nextTexture);
    std::vector<float> prefix(texture.size() + 1, 0.0f);
    for (std::size_t i = 0; i < texture.size(); ++i)
        prefix[i + 1] = prefix[i] + texture[i];
    const auto bandTexture = [&](ScrollBand b) -> float {
        if (b.height <= 0) return 0;
        return (prefix[static_cast<std::size_t>(b.end())] - prefix[static_cast<std::size_t>(b.start)]) /
               static_cast<float>(b.height);
    };
    const std::optional<ScrollBand> midBand = selectMidBand(texture, regionTop, regionBottom, bandH);

    std::vector<ScrollCandidate> candidates;
    const std::int64_t rs = m_coarseRowScale;
    const bool coarsePath = rows / rs >= kCoarseMinRows && maxOffset / rs >= kCoarseMinRange;
    if (coarsePath) {
        const std::int64_t range = maxOffset / rs;
        const std::int64_t cTop = regionTop / rs;
        const std::int64_t cBottom = regionBottom / rs;
        const std::int64_t cb = std::max<std::int64_t>(band / rs, 2);
        std::vector<std::optional<double>> profile;
        profile.reserve(static_cast<std::size_t>(2 * range + 1));
        for (std::int64_t s = -range; s <= range; ++s) {
            const std::int64_t lo = std::max(cTop, cTop - s);
            const std::int64_t hi = std::min({lo + cb, cBottom, cBottom - s});
            if (hi - lo < 2) {
                profile.emplace_back();
                continue;
            }
            profile.push_back(ScrollMatcher::bandMAD(nextCoarse, prevCoarse, {lo, hi - lo}, s));
        }
        std::vector<std::int64_t> centres;
        for (const ScrollCandidate& minimum : ScrollMatcher::localMinima(
                 profile, -range, m_matchThreshold + kCoarseGateSlack, kCoarseMaxMinima, kCoarseSeparation))
            centres.push_back(minimum.delta * rs);
        // A displacement halfway between coarse rows scores worst on the coarse grid: a valley two
        // coarse rows wide with equal floors, easily outranked by look-alike repeats of the text that
        // fall on the grid. The middles of the lowest such valleys are refined as well, unless a
        // centre's refinement already covers them (it spans a coarse row and more on either side).
        const double gate = m_matchThreshold + kCoarseGateSlack;
        std::vector<std::pair<double, std::int64_t>> valleys;
        for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
            const std::optional<double>& a = profile[i];
            const std::optional<double>& b = profile[i + 1];
            if (!a || !b) continue;
            const double floor = std::max(*a, *b);
            const bool lowerLeft = i > 0 && profile[i - 1] && *profile[i - 1] <= floor;
            const bool lowerRight = i + 2 < profile.size() && profile[i + 2] && *profile[i + 2] <= floor;
            if (floor > gate || lowerLeft || lowerRight || std::abs(*a - *b) > kHalfRowValleyTie * floor)
                continue;
            const std::int64_t middle = (static_cast<std::int64_t>(i) - range) * rs + rs / 2;
            const bool covered = std::any_of(centres.begin(), centres.end(),
                                             [&](std::int64_t c) { return std::abs(c - middle) <= rs; });
            if (!covered) valleys.emplace_back(floor, middle);
        }
        std::sort(valleys.begin(), valleys.end());
        for (std::size_t v = 0; v < valleys.size() && v < kHalfRowValleysRefined; ++v)
            centres.push_back(valleys[v].second);
        if (m_lastDelta != 0) centres.push_back(m_lastDelta);
        for (const std::int64_t c : centres) {
            const std::int64_t lo = std::max(-maxOffset, c - (rs + 2));
            const std::int64_t hi = std::min(c + rs + 2, maxOffset);
            if (auto refined = refinedAt(next, prev, topBand, lo, hi, regionTop, regionBottom))
                candidates.push_back(*refined);
        }
    } else {
        std::vector<std::optional<double>> profile;
        profile.reserve(static_cast<std::size_t>(2 * maxOffset + 1));
        for (std::int64_t k = -maxOffset; k <= maxOffset; ++k)
            profile.push_back(ScrollMatcher::adjustedMAD(next, prev, topBand, k, regionTop, regionBottom,
                                                         kFineMinBandRows));
        candidates = ScrollMatcher::localMinima(profile, -maxOffset, m_matchThreshold, kFineMaxMinima,
                                                kFineSeparation);
    }

    // M: best first, one candidate per neighbourhood.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const ScrollCandidate& a, const ScrollCandidate& b) { return a.mad < b.mad; });
    std::vector<ScrollCandidate> m;
    for (const ScrollCandidate& candidate : candidates) {
        const bool distinct = std::all_of(m.begin(), m.end(), [&](const ScrollCandidate& kept) {
            return std::abs(kept.delta - candidate.delta) >= kDistinctCandidates;
        });
        if (distinct) m.push_back(candidate);
    }

    std::vector<ScrollCandidate> verified;
    std::vector<ScrollCandidate> decisive;
    for (const ScrollCandidate& candidate : m) {
        if (candidate.mad > m_matchThreshold) continue;
        const auto top =
            ScrollMatcher::adjustedBand(topBand, candidate.delta, regionTop, regionBottom, kMinBandRows);
        if (!top) continue;
        const float tex = bandTexture(*top);
        if (tex < kSearchFlatTexture) continue;
        const auto mid = midBand ? ScrollMatcher::adjustedBand(*midBand, candidate.delta, regionTop,
                                                               regionBottom, kMinBandRows)
                                 : std::nullopt;
        if (mid) {
            if (bandTexture(*mid) < kSearchFlatTexture) continue;
            const auto refined =
                refinedAt(next, prev, *midBand, std::max(candidate.delta - kMidRefineWindow, -maxOffset),
                          std::min(candidate.delta + kMidRefineWindow, maxOffset), regionTop, regionBottom);
            if (!refined || std::abs(refined->delta - candidate.delta) > kMidRefineWindow) continue;
            if (refined->mad <= kMidMatchFactor * m_matchThreshold)
                verified.push_back({candidate.delta, candidate.mad + refined->mad});
            continue;
        }
        double rivalScore = kLargestScore;
        for (const ScrollCandidate& other : m) {
            if (std::abs(other.delta - candidate.delta) > kDecisiveRivalDistance) {
                rivalScore = other.mad;
                break;
            }
        }
        if (candidate.mad <= 0.5 * m_matchThreshold && rivalScore - candidate.mad >= kDecisiveMargin &&
            tex >= kDecisiveTexture)
            decisive.push_back({candidate.delta, 2 * candidate.mad});
    }

    Arbitration arbitration = arbitrate(m, next, prev, texture, regionTop, regionBottom);
    if (arbitration.kind == ArbitrationKind::accepted) return arbitration.delta;
    if (arbitration.kind == ArbitrationKind::resolved && arbitration.decisive && arbitration.delta)
        return arbitration.delta;
    if (coarsePath) {
        for (const ScrollCandidate& dense : denseCandidates(next, prev, nextCoarse, prevCoarse, texture,
                                                            regionTop, regionBottom, maxOffset)) {
            const bool known = std::any_of(m.begin(), m.end(),
                                           [&](const ScrollCandidate& c) { return c.delta == dense.delta; });
            if (!known) m.push_back(dense);
        }
        arbitration = arbitrate(m, next, prev, texture, regionTop, regionBottom);
    }
    if (arbitration.kind != ArbitrationKind::undecided) return arbitration.delta;

    std::vector<ScrollCandidate>& ranked = verified.empty() ? decisive : verified;
    const std::int64_t previous = m_lastDelta;
    std::stable_sort(ranked.begin(), ranked.end(),
                     [previous](const ScrollCandidate& a, const ScrollCandidate& b) {
                         if (std::abs(a.mad - b.mad) > kRankingTie) return a.mad < b.mad;
                         const std::int64_t da = std::abs(a.delta - previous);
                         const std::int64_t db = std::abs(b.delta - previous);
                         if (da != db) return da < db;
                         return a.delta > b.delta;
                     });
    if (ranked.empty()) {
        const ScrollBand fallbackBand{regionTop, std::min(band, kFallbackMaxBand)};
        if (bandTexture(fallbackBand) >= kSearchFlatTexture)
            return nccFallback(prev, next, fallbackBand, midBand, regionTop, regionBottom, maxOffset);
        return std::nullopt;
    }
    const ScrollCandidate& best = ranked.front();
    // Verified displacements are ranked first, but one that a clearly better decisive match
    // elsewhere contradicts is not trusted: the frame is left unplaced rather than placed wrong.
    if (!verified.empty()) {
        const bool contradicted =
            std::any_of(decisive.begin(), decisive.end(), [&](const ScrollCandidate& c) {
                return std::abs(c.delta - best.delta) > kRankingRival && best.mad - c.mad >= kRankingMargin;
            });
        if (contradicted) return std::nullopt;
    }
    const auto rival = std::find_if(ranked.begin(), ranked.end(), [&](const ScrollCandidate& c) {
        return std::abs(c.delta - best.delta) > kRankingRival;
    });
    if (rival == ranked.end() || rival->mad - best.mad >= kRankingMargin) return best.delta;
    if (std::abs(best.delta - m_lastDelta) <= kNearPrevious) return best.delta;
    return std::nullopt;
}

ScrollStitcher::Arbitration ScrollStitcher::arbitrate(const std::vector<ScrollCandidate>& candidates,
                                                      const ScrollPatch& next, const ScrollPatch& prev,
                                                      const std::vector<float>& texture,
                                                      std::int64_t regionTop, std::int64_t regionBottom)
{
    std::vector<std::int64_t> deltas;
    std::vector<std::vector<double>> profiles;
    for (const ScrollCandidate& candidate : candidates) {
        if (candidate.mad > m_matchThreshold || candidate.delta == 0) continue;
        if (auto profile = ScrollOverlap::blockProfile(next, prev, candidate.delta, regionTop, regionBottom,
                                                       texture, kSearchFlatTexture, kBlocks)) {
            deltas.push_back(candidate.delta);
            profiles.push_back(std::move(*profile));
        }
    }
    const std::set<std::int64_t> fixed = ScrollOverlap::fixedBlocks(
        next, prev, regionTop, regionBottom, kBlocks, kFixedRowTolerance, kFixedMinTexture);
    const std::vector<double> scores = ScrollOverlap::jointScores(profiles, kJointTau, fixed);
    std::vector<ScrollCandidate> pairs;
    for (std::size_t i = 0; i < deltas.size() && i < scores.size(); ++i)
        pairs.push_back({deltas[i], scores[i]});
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const ScrollCandidate& a, const ScrollCandidate& b) { return a.mad < b.mad; });
    if (pairs.empty() || pairs.front().mad > 0.5 * m_matchThreshold) return {};
    const ScrollCandidate best = pairs.front();
    const auto rival = std::find_if(pairs.begin(), pairs.end(), [&](const ScrollCandidate& p) {
        return std::abs(p.delta - best.delta) > kArbitrationRival;
    });
    const double margin = std::max(1.0, 0.5 * best.mad);
    if (rival == pairs.end() || rival->mad - best.mad >= margin)
        return {ArbitrationKind::accepted, best.delta, false};

    std::vector<std::int64_t> close;
    for (const ScrollCandidate& pair : pairs) {
        if (close.size() >= kMaxCloseCalls) break;
        if (pair.mad - best.mad >= margin) continue;
        const bool nearTaken = std::any_of(close.begin(), close.end(), [&](std::int64_t taken) {
            return std::abs(taken - pair.delta) <= kArbitrationRival;
        });
        if (!nearTaken) close.push_back(pair.delta);
    }
    if (auto choice = fullResolutionSelect(close, regionTop, regionBottom))
        return {ArbitrationKind::resolved, choice->delta, choice->decisive};
    if (std::abs(best.delta - m_lastDelta) <= kNearPrevious)
        return {ArbitrationKind::resolved, best.delta, false};
    return {ArbitrationKind::resolved, std::nullopt, false};
}

std::optional<ScrollStitcher::FullResolutionChoice>
ScrollStitcher::fullResolutionSelect(const std::vector<std::int64_t>& deltas, std::int64_t regionTop,
                                     std::int64_t regionBottom)
{
    if (deltas.size() < 2 || !m_lastFrame || !m_pendingFrame) return std::nullopt;
    const std::int64_t inset = trailingInsetFor(m_lastFrame->width);
    const auto prevGray = m_fullGrays->gray(m_lastFrame, inset);
    const auto nextGray = m_fullGrays->gray(m_pendingFrame, inset);
    if (!prevGray || !nextGray || prevGray->width != nextGray->width || prevGray->height != nextGray->height)
        return std::nullopt;

    std::vector<std::int64_t> kept;
    std::vector<std::vector<double>> profiles;
    for (const std::int64_t u : deltas) {
        const std::int64_t lo = std::max(regionTop, regionTop - u);
        const std::int64_t hi = std::min(regionBottom - u, regionBottom);
        if (hi - lo < kFullMinRows) continue;
        kept.push_back(u);
        profiles.push_back(
            prevGray->mismatchRates(*nextGray, u, lo, hi, kFullBlocks, kFullTolerance, kFullRowStep));
    }
    const std::vector<double> inPlace = prevGray->mismatchRates(*nextGray, 0, regionTop, regionBottom,
                                                                kFullBlocks, kFullTolerance, kFullRowStep);
    const std::vector<double> edges =
        nextGray->edgeRates(regionTop, regionBottom, kFullBlocks, kFullTolerance, kFullRowStep);
    std::set<std::int64_t> fixed;
    for (std::size_t k = 0; k < inPlace.size() && k < edges.size(); ++k) {
        if (inPlace[k] <= kFullFixedInPlace && edges[k] >= kFullFixedEdges)
            fixed.insert(static_cast<std::int64_t>(k));
    }
    const std::vector<double> scores = ScrollOverlap::jointScores(profiles, kFullTau, fixed);
    std::vector<ScrollCandidate> pairs;
    for (std::size_t i = 0; i < kept.size() && i < scores.size(); ++i)
        pairs.push_back({kept[i], scores[i]});
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const ScrollCandidate& a, const ScrollCandidate& b) { return a.mad < b.mad; });
    if (pairs.empty()) return std::nullopt;
    if (pairs.size() == 1) return FullResolutionChoice{pairs.front().delta, false};
    const double b = pairs[0].mad;
    const double c = pairs[1].mad;
    if (b <= 0.5 * c && c - b >= kFullSeparation)
        return FullResolutionChoice{pairs[0].delta, b <= kFullDecisive};
    if (b > kFullNearZero) return std::nullopt;
    std::vector<std::int64_t> close;
    for (const ScrollCandidate& pair : pairs) {
        if (pair.mad <= 2 * b + kFullSeparation) close.push_back(pair.delta);
    }
    for (const std::int64_t d : close) {
        if (std::abs(d - m_lastDelta) <= kNearPrevious) return FullResolutionChoice{d, false};
    }
    std::optional<std::int64_t> smallest;
    for (const std::int64_t d : close) {
        if (followsPrevious(d, m_lastDelta) && (!smallest || std::abs(d) < std::abs(*smallest))) smallest = d;
    }
    if (!smallest) return std::nullopt;
    return FullResolutionChoice{*smallest, false};
}

std::vector<ScrollCandidate>
ScrollStitcher::denseCandidates(const ScrollPatch& next, const ScrollPatch& prev,
                                const ScrollPatch& nextCoarse, const ScrollPatch& prevCoarse,
                                const std::vector<float>& texture, std::int64_t regionTop,
                                std::int64_t regionBottom, std::int64_t maxOffset) const
{
    const std::int64_t n = m_coarseRowScale;
    const std::int64_t cTop = regionTop / n;
    const std::int64_t cBottom = regionBottom / n;
    const std::int64_t range = maxOffset / n;
    std::vector<float> coarseTexture(static_cast<std::size_t>(std::max<std::int64_t>(nextCoarse.height, 0)),
                                     0.0f);
    for (std::int64_t i = 0; i < nextCoarse.height; ++i) {
        float largest = 0;
        for (std::int64_t y = n * i; y < n * i + n && y < static_cast<std::int64_t>(texture.size()); ++y)
            largest = std::max(largest, texture[static_cast<std::size_t>(y)]);
        coarseTexture[static_cast<std::size_t>(i)] = largest;
    }
    const std::vector<std::optional<double>> scores =
        ScrollOverlap::denseScores(nextCoarse, prevCoarse, {-range, range}, cTop, cBottom, coarseTexture,
                                   kSearchFlatTexture, kDenseMinRows);
    std::vector<ScrollCandidate> out;
    for (const ScrollCandidate& minimum : ScrollMatcher::localMinima(
             scores, -range, m_matchThreshold + kCoarseGateSlack, kCoarseMaxMinima, kCoarseSeparation)) {
        if (minimum.delta == 0) continue;
        const std::int64_t lo = std::max(n * minimum.delta - (2 * n + 2), -maxOffset);
        const std::int64_t hi = std::min(n * minimum.delta + 2 * n + 2, maxOffset);
        std::optional<ScrollCandidate> best;
        for (std::int64_t v = lo; v <= hi; ++v) {
            const auto score = ScrollOverlap::trimmedScore(next, prev, v, regionTop, regionBottom, texture,
                                                           kSearchFlatTexture, kBlocks);
            if (score && (!best || *score < best->mad)) best = ScrollCandidate{v, *score};
        }
        if (best) out.push_back(*best);
    }
    return out;
}

std::optional<std::int64_t> ScrollStitcher::nccFallback(const ScrollPatch& prev, const ScrollPatch& next,
                                                        const ScrollBand& band,
                                                        const std::optional<ScrollBand>& band2,
                                                        std::int64_t regionTop, std::int64_t regionBottom,
                                                        std::int64_t maxOffset) const
{
    const std::int64_t hb = std::min(band.height, kFallbackMaxBand);
    std::vector<std::pair<std::int64_t, double>> values;
    std::size_t count = 0;
    for (std::int64_t f = -maxOffset; f <= maxOffset; ++f) {
        ++count;
        const std::int64_t lo = std::max(band.start, regionTop - f);
        const std::int64_t hi = std::min({lo + hb, regionBottom, regionBottom - f});
        if (hi - lo < kNccMinRows || lo < 0 || next.width != prev.width) continue;
        if (auto r = ScrollMatcher::bandPearson(next, prev, {lo, hi - lo}, f)) values.emplace_back(f, *r);
    }
    std::optional<double> best;
    for (const auto& value : values) {
        if (!best || value.second > *best) best = value.second;
    }
    if (!best || *best < m_nccThreshold) return std::nullopt;
    const auto near = std::count_if(values.begin(), values.end(),
                                    [&](const auto& value) { return value.second >= *best - kNccNear; });
    if (count <= kNccFewDeltas ? near >= kNccFewNear : near > static_cast<std::int64_t>(count / 4))
        return std::nullopt;

    std::vector<std::int64_t> picks;
    for (const auto& value : values) {
        if (value.second >= *best - kNccPick) picks.push_back(value.first);
    }
    std::vector<std::int64_t> sameSign;
    std::copy_if(picks.begin(), picks.end(), std::back_inserter(sameSign),
                 [&](std::int64_t d) { return followsPrevious(d, m_lastDelta); });
    const std::vector<std::int64_t>& pool = sameSign.empty() ? picks : sameSign;
    std::int64_t pick = pool.front();
    for (const std::int64_t d : pool) {
        if (std::abs(d - m_lastDelta) < std::abs(pick - m_lastDelta)) pick = d;
    }

    if (!band2) return *best >= kNccAlone ? std::optional(pick) : std::nullopt;
    const std::int64_t start = std::max(band2->start, regionTop - pick);
    const std::int64_t end = std::min({start + band2->height, regionBottom, regionBottom - pick});
    if (end - start >= kNccMinRows) {
        const auto r = ScrollMatcher::bandPearson(next, prev, {start, end - start}, pick);
        if (r && *r >= m_nccThreshold - kNccSecondBandSlack) return pick;
        return std::nullopt;
    }
    return *best >= kNccAlone ? std::optional(pick) : std::nullopt;
}

} // namespace tulvo
