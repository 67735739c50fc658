#include "scrollstitch/ScrollMatcher.h"

#include "scrollstitch/ScrollRowMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tulvo::ScrollMatcher {

namespace {

// bandNCC: the score of a displacement that was never correlated, below any correlation.
constexpr double kUnscoredCorrelation = -2.0;
// bandNCC: correlations this close to the best make the answer ambiguous when there are too many...
constexpr double kAmbiguityMargin = 0.05;
// ...up to this many in a profile of at most kShortProfile entries, or a quarter of a longer one.
constexpr std::int64_t kShortProfileMaxNear = 3;
constexpr std::int64_t kShortProfile = 11;
constexpr std::int64_t kLongProfileNearDivisor = 4;
// bandNCC: correlations this close to the best are equally good; the one nearest the prediction wins.
constexpr double kChoiceMargin = 0.02;
// bandNCC: maps a correlation onto the gray-level MAD scale (correlation 0 -> 255).
constexpr double kCorrelationToMAD = 255.0;

// Sideways probe: bands keep this share (percent) of the height away from the top and the bottom.
constexpr std::int64_t kProbeMarginPercent = 15;
// Rows between two bands beyond the band itself, when counting how many fit.
constexpr std::int64_t kProbeBandGap = 4;
// Fewer than this many bands fitting: two bands are spread from margin to margin.
constexpr std::int64_t kProbeMinSpread = 3;
// Narrower patches carry too little to tell a sideways shift.
constexpr std::int64_t kProbeMinWidth = 32;
// A column changed in place when its mean difference over the band exceeds this many gray levels.
constexpr float kProbeChangedLevel = 2.0f;
// A band counts only when at least W / 8 columns changed (8 columns for patches under 64 wide).
constexpr std::int64_t kProbeWideWidth = 64;
constexpr std::int64_t kProbeChangedDivisor = 8;
constexpr std::int64_t kProbeNarrowChanged = 8;
// Coarse shifts up to a quarter of the width, each compared on at least a third of the changed
// columns; fine shifts within 2 columns of twice the coarse one.
constexpr std::int64_t kProbeShiftDivisor = 4;
constexpr std::int64_t kProbeCoverageDivisor = 3;
constexpr std::int64_t kProbeFineReach = 2;
// A band shows a shift when the shifted difference is under 0.4 of the unshifted one and under 10.
constexpr double kProbeShiftAdvantage = 0.4;
constexpr double kProbeShiftMaxMAD = 10.0;
// Bands that must show the shift: 2 while fewer than 6 fit, a third of them otherwise.
constexpr std::int64_t kProbeFewBands = 6;
constexpr std::int64_t kProbeFewRequired = 2;
constexpr std::int64_t kProbeRequiredDivisor = 3;

// Sums of one band of `next` for the correlations: per row in single precision, across rows in double.
struct BandMoments {
    double sum = 0;
    double squares = 0;
};

BandMoments bandMoments(const ScrollPatch& patch, std::int64_t start, std::int64_t rows)
{
    BandMoments m;
    for (std::int64_t y = start; y < start + rows; ++y) {
        const ScrollRowMath::Moments row = ScrollRowMath::moments(patch.row(y), patch.width);
        m.sum += row.sum;
        m.squares += row.squares;
    }
    return m;
}

double bandDot(const ScrollPatch& next, const ScrollPatch& prev, ScrollBand band, std::int64_t delta)
{
    double sum = 0;
    for (std::int64_t y = band.start; y < band.end(); ++y)
        sum += ScrollRowMath::dot(next.row(y), prev.row(y + delta), next.width);
    return sum;
}

} // namespace

std::optional<double> bandMAD(const ScrollPatch& next, const ScrollPatch& prev, ScrollBand band,
                              std::int64_t delta)
{
    if (!band.isUsable(next, prev, delta) || band.height < 1 || next.width < 1) return std::nullopt;
    const float* a = next.row(band.start);
    const float* b = prev.row(band.start + delta);
    double sum = 0;
    for (std::int64_t y = 0; y < band.height; ++y)
        sum += ScrollRowMath::sumAbsDiff(a + y * next.width, b + y * next.width, next.width);
    return sum / static_cast<double>(next.width * band.height);
}

std::vector<std::optional<double>> bandScores(const ScrollPatch& next, const ScrollPatch& prev,
                                              ScrollBand band, ScrollDeltaRange deltas)
{
    std::vector<std::optional<double>> scores;
    if (deltas.upper < deltas.lower) return scores;
    scores.reserve(static_cast<std::size_t>(deltas.upper - deltas.lower + 1));
    for (std::int64_t d = deltas.lower; d <= deltas.upper; ++d)
        scores.push_back(bandMAD(next, prev, band, d));
    return scores;
}

std::vector<ScrollCandidate> localMinima(std::span<const std::optional<double>> scores, std::int64_t base,
                                         double gate, std::int64_t limit, std::int64_t separation)
{
    const std::size_t n = scores.size();
    std::vector<ScrollCandidate> minima;
    for (std::size_t i = 0; i < n; ++i) {
        if (!scores[i] || std::isnan(*scores[i]) || !(*scores[i] <= gate)) continue;
        const double value = *scores[i];
        bool isMinimum = false;
        if (i == 0) {
            isMinimum = n == 1 || !scores[1] || value <= *scores[1];
        } else {
            isMinimum = !(scores[i - 1] && value > *scores[i - 1]) &&
                        !(i + 1 < n && scores[i + 1] && value > *scores[i + 1]);
        }
        if (isMinimum) minima.push_back({base + static_cast<std::int64_t>(i), value});
    }
    std::stable_sort(minima.begin(), minima.end(),
                     [](const ScrollCandidate& a, const ScrollCandidate& b) { return a.mad < b.mad; });

    const std::size_t wanted = static_cast<std::size_t>(std::max<std::int64_t>(1, limit));
    std::vector<ScrollCandidate> accepted;
    for (const ScrollCandidate& candidate : minima) {
        const bool apart = std::ranges::all_of(accepted, [&](const ScrollCandidate& taken) {
            return std::abs(candidate.delta - taken.delta) >= separation;
        });
        if (!apart) continue;
        accepted.push_back(candidate);
        if (accepted.size() >= wanted) break;
    }
    return accepted;
}

std::optional<ScrollCandidate> refine(const ScrollPatch& next, const ScrollPatch& prev, ScrollBand band,
                                      std::int64_t around, std::int64_t window, ScrollDeltaRange bounds)
{
    const std::int64_t lo = std::max(bounds.lower, around - window);
    const std::int64_t hi = std::min(bounds.upper, around + window);
    std::optional<ScrollCandidate> best;
    for (std::int64_t d = lo; d <= hi; ++d) {
        const std::optional<double> mad = bandMAD(next, prev, band, d);
        if (mad && (!best || *mad < best->mad)) best = ScrollCandidate{d, *mad};
    }
    return best;
}

std::optional<ScrollCandidate> bandNCC(const ScrollPatch& next, const ScrollPatch& prev, ScrollBand band,
                                       ScrollDeltaRange deltas, double threshold, std::int64_t predicted)
{
    const std::int64_t n = next.width * band.height;
    if (next.width != prev.width || band.start < 0 || next.height < band.end() || n < 1 ||
        deltas.upper < deltas.lower)
        return std::nullopt;
    const auto count = static_cast<std::size_t>(deltas.upper - deltas.lower + 1);
    std::vector<double> scores(count, kUnscoredCorrelation);
    const auto size = static_cast<double>(n);

    const BandMoments x = bandMoments(next, band.start, band.height);
    const double varX = x.squares * size - x.sum * x.sum;
    double best = kUnscoredCorrelation;
    if (varX > 0) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::int64_t d = deltas.lower + static_cast<std::int64_t>(i);
            if (band.start + d < 0 || prev.height < band.end() + d) continue;
            const BandMoments y = bandMoments(prev, band.start + d, band.height);
            const double varY = y.squares * size - y.sum * y.sum;
            if (!(varY > 0)) continue;
            const double xy = bandDot(next, prev, band, d);
            scores[i] = (xy * size - y.sum * x.sum) / (std::sqrt(varY) * std::sqrt(varX));
            best = std::max(best, scores[i]);
        }
    }
    if (best < threshold) return std::nullopt;

    const auto near = static_cast<std::int64_t>(
        std::ranges::count_if(scores, [&](double r) { return r >= best - kAmbiguityMargin; }));
    const auto entries = static_cast<std::int64_t>(count);
    const bool ambiguous =
        entries <= kShortProfile ? near > kShortProfileMaxNear : near > entries / kLongProfileNearDivisor;
    if (ambiguous) return std::nullopt;

    std::optional<std::int64_t> chosen;
    for (std::size_t i = 0; i < count; ++i) {
        if (!(scores[i] >= best - kChoiceMargin)) continue;
        const std::int64_t d = deltas.lower + static_cast<std::int64_t>(i);
        if (!chosen || std::abs(d - predicted) < std::abs(*chosen - predicted)) chosen = d;
    }
    if (!chosen) return std::nullopt;
    return ScrollCandidate{*chosen, (1.0 - best) * kCorrelationToMAD};
}

std::optional<ScrollBand> adjustedBand(ScrollBand band, std::int64_t delta, std::int64_t regionTop,
                                       std::int64_t regionBottom, std::int64_t minRows)
{
    const std::int64_t start = std::max(band.start, regionTop - delta);
    const std::int64_t end = std::min({start + band.height, regionBottom, regionBottom - delta});
    if (end - start < minRows) return std::nullopt;
    return ScrollBand{start, end - start};
}

std::optional<double> adjustedMAD(const ScrollPatch& next, const ScrollPatch& prev, ScrollBand nominal,
                                  std::int64_t delta, std::int64_t regionTop, std::int64_t regionBottom,
                                  std::int64_t minRows)
{
    const std::optional<ScrollBand> band = adjustedBand(nominal, delta, regionTop, regionBottom, minRows);
    if (!band) return std::nullopt;
    return bandMAD(next, prev, *band, delta);
}

std::optional<double> adjustedNCC(const ScrollPatch& next, const ScrollPatch& prev, ScrollBand nominal,
                                  std::int64_t delta, std::int64_t regionTop, std::int64_t regionBottom,
                                  std::int64_t minRows)
{
    const std::optional<ScrollBand> band = adjustedBand(nominal, delta, regionTop, regionBottom, minRows);
    if (!band) return std::nullopt;
    return bandPearson(next, prev, *band, delta);
}

std::optional<double> bandPearson(const ScrollPatch& next, const ScrollPatch& prev, ScrollBand band,
                                  std::int64_t delta)
{
    if (next.width != prev.width || !band.isUsable(next, prev, delta)) return std::nullopt;
    const auto size = static_cast<double>(next.width * band.height);
    const BandMoments x = bandMoments(next, band.start, band.height);
    const BandMoments y = bandMoments(prev, band.start + delta, band.height);
    const double varX = size * x.squares - x.sum * x.sum;
    const double varY = size * y.squares - y.sum * y.sum;
    if (!(varX > 0) || !(varY > 0)) return std::nullopt;
    const double xy = bandDot(next, prev, band, delta);
    return (size * xy - x.sum * y.sum) / (std::sqrt(varY) * std::sqrt(varX));
}

ScrollRuns identicalRuns(const ScrollPatch& prev, const ScrollPatch& next, double staticThreshold)
{
    // Samples of different sizes share no rows to compare.
    if (prev.width != next.width || prev.height != next.height) return {};
    const std::int64_t height = next.height;
    std::int64_t top = 0;
    while (top < height && next.rowMAD(top, prev, top) <= staticThreshold)
        ++top;
    if (top == height) return {top, 0};
    std::int64_t bottom = 0;
    while (bottom < height - top &&
           next.rowMAD(height - 1 - bottom, prev, height - 1 - bottom) <= staticThreshold)
        ++bottom;
    return {top, bottom};
}

ScrollRuns stickyRuns(const ScrollPatch& prev, const ScrollPatch& next, std::int64_t delta,
                      double staticThreshold)
{
    if (prev.width != next.width || prev.height != next.height) return {};
    const std::int64_t height = next.height;
    const auto isStatic = [&](std::int64_t y) { return next.rowMAD(y, prev, y) <= staticThreshold; };
    // A static row that the scroll does not explain (its content is not found d rows away in either
    // direction) while at least one of those rows exists.
    const auto isEvidence = [&](std::int64_t y) {
        const bool belowExists = y + delta >= 0 && y + delta < height;
        const bool aboveExists = y - delta >= 0 && y - delta < height;
        if (!belowExists && !aboveExists) return false;
        const bool movedUp = belowExists && next.rowMAD(y, prev, y + delta) <= staticThreshold;
        const bool movedDown = aboveExists && prev.rowMAD(y, next, y - delta) <= staticThreshold;
        return !movedUp && !movedDown;
    };

    std::int64_t top = 0;
    for (std::int64_t y = 0; y < height && isStatic(y); ++y)
        if (isEvidence(y)) top = y + 1;
    std::int64_t bottom = 0;
    for (std::int64_t y = height - 1; y >= 0 && isStatic(y); --y)
        if (isEvidence(y)) bottom = height - y;
    return {std::min(top, height), std::min(bottom, height)};
}

bool showsHorizontalShift(const ScrollPatch& prev, const ScrollPatch& next, std::int64_t bands,
                          std::int64_t bandRows)
{
    const std::int64_t width = next.width;
    const std::int64_t height = next.height;
    const std::int64_t rows = bandRows;
    if (width < kProbeMinWidth || prev.width != width || prev.height != height || rows < 1) return false;
    const std::int64_t margin = kProbeMarginPercent * height / 100;
    const std::int64_t usableRows = height - 2 * margin;
    if (usableRows < 2 * rows) return false;
    const std::int64_t fitting = std::min(bands, usableRows / (rows + kProbeBandGap));
    const std::int64_t spread = fitting >= kProbeMinSpread ? fitting : 2;
    const std::int64_t minChanged =
        width >= kProbeWideWidth ? width / kProbeChangedDivisor : kProbeNarrowChanged;
    const std::int64_t half = width / 2;
    const std::int64_t maxShift = width / kProbeShiftDivisor;

    std::vector<float> columnDiff(static_cast<std::size_t>(width));
    std::vector<float> nextHalf(static_cast<std::size_t>(half * rows));
    std::vector<float> prevHalf(static_cast<std::size_t>(half * rows));
    std::int64_t shifted = 0;
    for (std::int64_t g = 0; g < spread; ++g) {
        const std::int64_t start = margin + (usableRows - rows) * g / (spread - 1);

        // Columns that changed in place, and how much.
        std::ranges::fill(columnDiff, 0.0f);
        for (std::int64_t y = start; y < start + rows; ++y) {
            const float* a = next.row(y);
            const float* b = prev.row(y);
            for (std::int64_t x = 0; x < width; ++x)
                columnDiff[static_cast<std::size_t>(x)] += std::fabs(a[x] - b[x]);
        }
        std::vector<std::int64_t> changed;
        double inPlaceSum = 0;
        for (std::int64_t x = 0; x < width; ++x) {
            const float w = columnDiff[static_cast<std::size_t>(x)] / static_cast<float>(rows);
            if (w > kProbeChangedLevel) {
                changed.push_back(x);
                inPlaceSum += w;
            }
        }
        const auto changedCount = static_cast<std::int64_t>(changed.size());
        if (changedCount < minChanged) continue;
        const double inPlace = inPlaceSum / static_cast<double>(changedCount);

        // Half resolution: pairs of columns averaged.
        for (std::int64_t r = 0; r < rows; ++r) {
            const float* a = next.row(start + r);
            const float* b = prev.row(start + r);
            for (std::int64_t i = 0; i < half; ++i) {
                nextHalf[static_cast<std::size_t>(r * half + i)] = (a[2 * i] + a[2 * i + 1]) * 0.5f;
                prevHalf[static_cast<std::size_t>(r * half + i)] = (b[2 * i] + b[2 * i + 1]) * 0.5f;
            }
        }
        std::vector<std::int64_t> halfChanged;
        for (std::int64_t x : changed)
            if (x / 2 < half && (halfChanged.empty() || halfChanged.back() != x / 2))
                halfChanged.push_back(x / 2);
        const auto halfCoverage = static_cast<std::int64_t>(halfChanged.size()) / kProbeCoverageDivisor;

        // Coarse shift at half resolution; the most negative wins ties.
        std::int64_t coarse = 0;
        float coarseScore = std::numeric_limits<float>::max();
        for (std::int64_t s = -maxShift; s <= maxShift; ++s) {
            if (s == 0) continue;
            float sum = 0;
            std::int64_t columns = 0;
            for (std::int64_t c : halfChanged) {
                if (c + s < 0 || c + s >= half) continue;
                ++columns;
                for (std::int64_t r = 0; r < rows; ++r)
                    sum += std::fabs(nextHalf[static_cast<std::size_t>(r * half + c)] -
                                     prevHalf[static_cast<std::size_t>(r * half + c + s)]);
            }
            if (columns == 0 || columns < halfCoverage) continue;
            const float score = sum / static_cast<float>(columns);
            if (coarse == 0 || score < coarseScore) {
                coarse = s;
                coarseScore = score;
            }
        }

        // Fine shift at full resolution around twice the coarse one.
        double fine = std::numeric_limits<double>::max();
        if (coarse != 0) {
            for (std::int64_t j = 2 * coarse - kProbeFineReach; j <= 2 * coarse + kProbeFineReach; ++j) {
                if (j == 0 || std::abs(j) > half) continue;
                double sum = 0;
                std::int64_t columns = 0;
                for (std::int64_t x : changed) {
                    if (x + j < 0 || x + j >= width) continue;
                    ++columns;
                    for (std::int64_t y = start; y < start + rows; ++y)
                        sum += std::fabs(static_cast<double>(next.row(y)[x]) - prev.row(y)[x + j]);
                }
                if (columns > 0 && columns >= changedCount / kProbeCoverageDivisor)
                    fine = std::min(fine, sum / static_cast<double>(rows * columns));
            }
        }
        if (fine < kProbeShiftAdvantage * inPlace && fine < kProbeShiftMaxMAD) ++shifted;
    }
    const std::int64_t required =
        fitting < kProbeFewBands ? kProbeFewRequired : spread / kProbeRequiredDivisor;
    return shifted >= required;
}

} // namespace tulvo::ScrollMatcher
