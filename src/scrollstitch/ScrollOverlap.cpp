#include "scrollstitch/ScrollOverlap.h"

#include "scrollstitch/ScrollRowMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tulvo::ScrollOverlap {

namespace {

// blockProfile: fewer region rows than this (after the shift) say nothing about a displacement...
constexpr std::int64_t kProfileMinRows = 16;
// ...nor do fewer textured rows than this.
constexpr std::int64_t kProfileMinTexturedRows = 6;
// trimmedScore keeps the lowest three quarters of the block values.
constexpr std::int64_t kTrimKeepNumerator = 3;
constexpr std::int64_t kTrimKeepDenominator = 4;
// fixedBlocks: one changed row is allowed per this many rows (at least one).
constexpr std::int64_t kFixedRowsPerChange = 200;
// Correlations take part only where the pixels spread by more than 5 gray levels (standard deviation).
constexpr double kMinDeviation = 5.0;
constexpr double kMinVarianceFactor = kMinDeviation * kMinDeviation;
// Block-median correlations need at least this many blocks.
constexpr std::size_t kMinCorrelatedBlocks = 3;

bool textured(std::span<const float> texture, std::int64_t y, float gate)
{
    // Rows the texture array does not cover count as flat.
    return y >= 0 && y < static_cast<std::int64_t>(texture.size()) &&
           texture[static_cast<std::size_t>(y)] >= gate;
}

double median(std::vector<double>& values)
{
    std::ranges::sort(values);
    return values[values.size() / 2];
}

// Pearson correlation from the sums over n samples; nothing unless both sides spread enough.
std::optional<double> correlation(double n, double sx, double sxx, double sy, double syy, double sxy)
{
    const double varX = n * sxx - sx * sx;
    const double varY = n * syy - sy * sy;
    const double floor = kMinVarianceFactor * n * n;
    if (!(varX > floor) || !(varY > floor)) return std::nullopt;
    return (n * sxy - sx * sy) / (std::sqrt(varY) * std::sqrt(varX));
}

} // namespace

std::optional<std::vector<double>> blockProfile(const ScrollPatch& next, const ScrollPatch& prev,
                                                std::int64_t delta, std::int64_t regionTop,
                                                std::int64_t regionBottom, std::span<const float> texture,
                                                float textureGate, std::int64_t blocks)
{
    if (blocks < 1 || next.width < 1) return std::nullopt;
    const std::int64_t lo = std::max(regionTop, regionTop - delta);
    const std::int64_t hi = std::min(regionBottom, regionBottom - delta);
    if (hi - lo < kProfileMinRows) return std::nullopt;
    const ScrollRowMath::Blocks b = ScrollRowMath::columnBlocks(next.width, blocks);
    std::vector<double> sums(static_cast<std::size_t>(b.count), 0.0);
    std::int64_t used = 0;
    for (std::int64_t y = lo; y < hi; ++y) {
        // A region reaching outside either patch has no rows there to compare.
        if (y < 0 || y >= next.height || y + delta < 0 || y + delta >= prev.height) continue;
        if (!textured(texture, y, textureGate)) continue;
        const float* a = next.row(y);
        const float* p = prev.row(y + delta);
        for (std::int64_t k = 0; k < b.count; ++k)
            sums[static_cast<std::size_t>(k)] +=
                ScrollRowMath::sumAbsDiff(a + k * b.width, p + k * b.width, b.width);
        ++used;
    }
    if (used < kProfileMinTexturedRows) return std::nullopt;
    const auto divisor = static_cast<double>(b.width * used);
    for (double& sum : sums)
        sum /= divisor;
    return sums;
}

std::optional<double> trimmedScore(const ScrollPatch& next, const ScrollPatch& prev, std::int64_t delta,
                                   std::int64_t regionTop, std::int64_t regionBottom,
                                   std::span<const float> texture, float textureGate, std::int64_t blocks)
{
    std::optional<std::vector<double>> profile =
        blockProfile(next, prev, delta, regionTop, regionBottom, texture, textureGate, blocks);
    if (!profile || profile->empty()) return std::nullopt;
    std::ranges::sort(*profile);
    const auto n = static_cast<std::int64_t>(profile->size());
    const std::int64_t keep = std::max<std::int64_t>(4, kTrimKeepNumerator * n) / kTrimKeepDenominator;
    double sum = 0;
    for (std::int64_t k = 0; k < std::min(n, keep); ++k)
        sum += (*profile)[static_cast<std::size_t>(k)];
    return sum / static_cast<double>(keep);
}

std::vector<std::optional<double>> denseScores(const ScrollPatch& next, const ScrollPatch& prev,
                                               ScrollDeltaRange deltas, std::int64_t regionTop,
                                               std::int64_t regionBottom, std::span<const float> texture,
                                               float textureGate, std::int64_t minRows)
{
    std::vector<std::optional<double>> scores;
    if (deltas.upper < deltas.lower) return scores;
    std::vector<std::int64_t> rows;
    for (std::int64_t y = std::max<std::int64_t>(regionTop, 0); y < std::min(regionBottom, next.height); ++y)
        if (textured(texture, y, textureGate)) rows.push_back(y);
    scores.reserve(static_cast<std::size_t>(deltas.upper - deltas.lower + 1));
    for (std::int64_t d = deltas.lower; d <= deltas.upper; ++d) {
        double sum = 0;
        std::int64_t counted = 0;
        for (std::int64_t y : rows) {
            if (y + d < regionTop || y + d >= regionBottom || y + d < 0 || y + d >= prev.height) continue;
            sum += ScrollRowMath::sumAbsDiff(next.row(y), prev.row(y + d), next.width);
            ++counted;
        }
        // No rows at all is no score, whatever minimum was asked for.
        if (counted >= minRows && counted > 0)
            scores.push_back(sum / static_cast<double>(next.width * counted));
        else
            scores.push_back(std::nullopt);
    }
    return scores;
}

std::vector<double> jointScores(std::span<const std::vector<double>> profiles, double tau,
                                const std::set<std::int64_t>& excluding)
{
    if (profiles.empty()) return {};
    // Every profile should have as many blocks as the first; a shorter one limits the blocks compared.
    std::size_t blocks = profiles.front().size();
    for (const std::vector<double>& profile : profiles)
        blocks = std::min(blocks, profile.size());
    std::vector<std::size_t> selected;
    for (std::size_t j = 0; j < blocks; ++j) {
        if (excluding.contains(static_cast<std::int64_t>(j))) continue;
        double lowest = std::numeric_limits<double>::infinity();
        for (const std::vector<double>& profile : profiles)
            lowest = std::min(lowest, profile[j]);
        if (lowest <= tau) selected.push_back(j);
    }
    std::vector<double> scores(profiles.size(), std::numeric_limits<double>::max());
    if (selected.empty()) return scores;
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        double sum = 0;
        for (std::size_t j : selected)
            sum += profiles[i][j];
        scores[i] = sum / static_cast<double>(selected.size());
    }
    return scores;
}

std::set<std::int64_t> fixedBlocks(const ScrollPatch& next, const ScrollPatch& prev, std::int64_t y0,
                                   std::int64_t y1, std::int64_t blocks, float rowTolerance, float minTexture)
{
    if (y0 >= y1 || next.width != prev.width || blocks < 1 || next.width < 1) return {};
    // Rows outside either patch: nothing can be said about them.
    if (y0 < 0 || y1 > next.height || y1 > prev.height) return {};
    const ScrollRowMath::Blocks b = ScrollRowMath::columnBlocks(next.width, blocks);
    const auto count = static_cast<std::size_t>(b.count);
    std::vector<std::int64_t> changedRows(count, 0);
    std::vector<double> textureSums(count, 0.0);
    const auto blockWidth = static_cast<float>(b.width);
    for (std::int64_t y = y0; y < y1; ++y) {
        const float* a = next.row(y);
        const float* p = prev.row(y);
        for (std::size_t k = 0; k < count; ++k)
            if (ScrollRowMath::sumAbsDiff(a + k * b.width, p + k * b.width, b.width) / blockWidth >
                rowTolerance)
                ++changedRows[k];
        if (y + 1 < y1) {
            const float* below = next.row(y + 1);
            for (std::size_t k = 0; k < count; ++k)
                textureSums[k] += ScrollRowMath::sumAbsDiff(below + k * b.width, a + k * b.width, b.width);
        }
    }
    const std::int64_t m = y1 - y0;
    const std::int64_t allowed = m < kFixedRowsPerChange ? 1 : m / kFixedRowsPerChange;
    const auto divisor = static_cast<double>(b.width * std::max<std::int64_t>(1, m - 1));
    std::set<std::int64_t> fixed;
    for (std::size_t k = 0; k < count; ++k)
        if (changedRows[k] <= allowed && textureSums[k] / divisor >= minTexture)
            fixed.insert(static_cast<std::int64_t>(k));
    return fixed;
}

std::optional<double> blockPearson(const ScrollPatch& next, const ScrollPatch& prev, ScrollBand band,
                                   std::int64_t delta, std::int64_t blocks)
{
    if (next.width != prev.width || !band.isUsable(next, prev, delta) || blocks < 1 || next.width < 1)
        return std::nullopt;
    const ScrollRowMath::Blocks b = ScrollRowMath::columnBlocks(next.width, blocks);
    const auto n = static_cast<double>(band.height * b.width);
    std::vector<double> correlations;
    for (std::int64_t k = 0; k < b.count; ++k) {
        double sx = 0, sxx = 0, sy = 0, syy = 0, sxy = 0;
        for (std::int64_t y = band.start; y < band.end(); ++y) {
            const float* a = next.row(y) + k * b.width;
            const float* p = prev.row(y + delta) + k * b.width;
            const ScrollRowMath::Moments mx = ScrollRowMath::moments(a, b.width);
            const ScrollRowMath::Moments my = ScrollRowMath::moments(p, b.width);
            sx += mx.sum;
            sxx += mx.squares;
            sy += my.sum;
            syy += my.squares;
            sxy += ScrollRowMath::dot(a, p, b.width);
        }
        if (std::optional<double> r = correlation(n, sx, sxx, sy, syy, sxy)) correlations.push_back(*r);
    }
    if (correlations.size() < kMinCorrelatedBlocks) return std::nullopt;
    return median(correlations);
}

std::optional<std::vector<std::optional<double>>>
blockPearsonScan(const ScrollPatch& next, const ScrollPatch& window, ScrollBand band, std::int64_t blocks)
{
    if (band.start < 0 || next.width != window.width || band.height < 1 || window.height < band.height ||
        next.height < band.end() || blocks < 1 || next.width < 1)
        return std::vector<std::optional<double>>{};
    const ScrollRowMath::Blocks b = ScrollRowMath::columnBlocks(next.width, blocks);
    const std::int64_t n = band.height * b.width;
    const auto size = static_cast<double>(n);

    // Each block of the band, and of the whole window, as one contiguous run of rows of b floats.
    const auto pack = [&](const ScrollPatch& patch, std::int64_t firstRow, std::int64_t rows) {
        std::vector<std::vector<float>> packed(static_cast<std::size_t>(b.count));
        for (std::int64_t k = 0; k < b.count; ++k) {
            std::vector<float>& block = packed[static_cast<std::size_t>(k)];
            block.resize(static_cast<std::size_t>(rows * b.width));
            for (std::int64_t r = 0; r < rows; ++r)
                std::copy_n(patch.row(firstRow + r) + k * b.width, b.width, block.begin() + r * b.width);
        }
        return packed;
    };
    const std::vector<std::vector<float>> bandBlocks = pack(next, band.start, band.height);

    struct Textured {
        std::int64_t block = 0;
        double sum = 0;
        double squares = 0;
    };
    std::vector<Textured> texturedBlocks;
    for (std::int64_t k = 0; k < b.count; ++k) {
        double sx = 0, sxx = 0;
        for (std::int64_t r = 0; r < band.height; ++r) {
            const ScrollRowMath::Moments m =
                ScrollRowMath::moments(bandBlocks[static_cast<std::size_t>(k)].data() + r * b.width, b.width);
            sx += m.sum;
            sxx += m.squares;
        }
        if (size * sxx - sx * sx > kMinVarianceFactor * size * size) texturedBlocks.push_back({k, sx, sxx});
    }
    if (texturedBlocks.size() < kMinCorrelatedBlocks) return std::nullopt;

    const std::vector<std::vector<float>> windowBlocks = pack(window, 0, window.height);
    const std::int64_t positions = window.height - band.height + 1;

    // Per textured block, running sums over the window's rows of each row's sum and sum of squares
    // (single precision within a row, double across rows), so that a position's Σy and Σy² are two
    // differences; only the dot product is computed per position.
    const auto rows = static_cast<std::size_t>(window.height);
    std::vector<std::vector<double>> runningSums(texturedBlocks.size(), std::vector<double>(rows + 1, 0.0));
    std::vector<std::vector<double>> runningSquares(texturedBlocks.size(),
                                                    std::vector<double>(rows + 1, 0.0));
    for (std::size_t t = 0; t < texturedBlocks.size(); ++t) {
        const float* y = windowBlocks[static_cast<std::size_t>(texturedBlocks[t].block)].data();
        for (std::size_t r = 0; r < rows; ++r) {
            const ScrollRowMath::Moments m = ScrollRowMath::moments(y + r * b.width, b.width);
            runningSums[t][r + 1] = runningSums[t][r] + m.sum;
            runningSquares[t][r + 1] = runningSquares[t][r] + m.squares;
        }
    }

    std::vector<std::optional<double>> scores(static_cast<std::size_t>(positions));
    std::vector<double> correlations;
    for (std::int64_t p = 0; p < positions; ++p) {
        correlations.clear();
        const auto top = static_cast<std::size_t>(p);
        const auto bottom = static_cast<std::size_t>(p + band.height);
        for (std::size_t t = 0; t < texturedBlocks.size(); ++t) {
            const Textured& block = texturedBlocks[t];
            const float* x = bandBlocks[static_cast<std::size_t>(block.block)].data();
            const float* y = windowBlocks[static_cast<std::size_t>(block.block)].data() + p * b.width;
            double sxy = 0;
            for (std::int64_t r = 0; r < band.height; ++r)
                sxy += ScrollRowMath::dot(x + r * b.width, y + r * b.width, b.width);
            const double sy = runningSums[t][bottom] - runningSums[t][top];
            const double syy = runningSquares[t][bottom] - runningSquares[t][top];
            if (std::optional<double> r = correlation(size, block.sum, block.squares, sy, syy, sxy))
                correlations.push_back(*r);
        }
        if (correlations.size() >= kMinCorrelatedBlocks)
            scores[static_cast<std::size_t>(p)] = median(correlations);
    }
    return scores;
}

std::optional<double> texturedColumnPearson(const ScrollPatch& next, const ScrollPatch& prev, ScrollBand band,
                                            std::int64_t delta)
{
    if (band.start < 0 || band.height < 2 || next.width != prev.width || !band.isUsable(next, prev, delta) ||
        next.width == 0)
        return std::nullopt;
    const std::int64_t width = next.width;
    const auto h = static_cast<double>(band.height);
    std::vector<double> columnSum(static_cast<std::size_t>(width), 0.0);
    std::vector<double> columnSquares(static_cast<std::size_t>(width), 0.0);
    for (std::int64_t y = band.start; y < band.end(); ++y) {
        const float* a = next.row(y);
        for (std::int64_t x = 0; x < width; ++x) {
            columnSum[static_cast<std::size_t>(x)] += a[x];
            columnSquares[static_cast<std::size_t>(x)] += static_cast<double>(a[x]) * a[x];
        }
    }
    std::vector<std::int64_t> columns;
    double sx = 0, sxx = 0;
    for (std::int64_t x = 0; x < width; ++x) {
        const double s = columnSum[static_cast<std::size_t>(x)];
        const double ss = columnSquares[static_cast<std::size_t>(x)];
        if (h * ss - s * s > kMinVarianceFactor * h * h) {
            columns.push_back(x);
            sx += s;
            sxx += ss;
        }
    }
    if (columns.empty()) return std::nullopt;
    double sy = 0, syy = 0, sxy = 0;
    for (std::int64_t y = band.start; y < band.end(); ++y) {
        const float* a = next.row(y);
        const float* p = prev.row(y + delta);
        for (std::int64_t x : columns) {
            const double v = p[x];
            sy += v;
            syy += v * v;
            sxy += static_cast<double>(a[x]) * v;
        }
    }
    const double t = h * static_cast<double>(columns.size());
    const double varY = t * syy - sy * sy;
    if (varY <= t * t) return 0.0;
    return (t * sxy - sx * sy) / (std::sqrt(varY) * std::sqrt(t * sxx - sx * sx));
}

} // namespace tulvo::ScrollOverlap
