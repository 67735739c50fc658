#include "annotation/GaussianBlur.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tulvo::annotation {

namespace {

// The passes that together stand in for one Gaussian.
constexpr int kBoxPasses = 3;

// How one line is filtered: a sampled kernel, or box passes of the given radii. `reach` is how far
// the whole filter looks beyond a pixel on each side.
struct Plan {
    std::vector<float> kernel; // empty when box passes are used
    std::array<int, kBoxPasses> boxRadii{};
    int reach = 0;
};

Plan planFor(double sigma)
{
    Plan plan;
    if (sigma < kBoxPassesFromSigma) {
        const int radius = static_cast<int>(std::ceil(3 * sigma));
        plan.kernel.resize(static_cast<size_t>(2 * radius + 1));
        float total = 0;
        for (int k = -radius; k <= radius; ++k) {
            const auto weight = static_cast<float>(std::exp(-(k * k) / (2 * sigma * sigma)));
            plan.kernel[static_cast<size_t>(k + radius)] = weight;
            total += weight;
        }
        for (float& weight : plan.kernel)
            weight /= total;
        plan.reach = radius;
        return plan;
    }
    // Widths of odd boxes whose combined variance is closest to sigma squared: `smaller` passes of
    // the narrower width, the rest two pixels wider.
    const double variance12 = 12 * sigma * sigma;
    int narrow = static_cast<int>(std::floor(std::sqrt(variance12 / kBoxPasses + 1)));
    if (narrow % 2 == 0) --narrow;
    const double smallerCount =
        (variance12 - kBoxPasses * narrow * narrow - 4 * kBoxPasses * narrow - 3 * kBoxPasses) /
        (-4.0 * narrow - 4);
    const int smaller = std::clamp(static_cast<int>(std::round(smallerCount)), 0, kBoxPasses);
    for (int pass = 0; pass < kBoxPasses; ++pass) {
        const int width = pass < smaller ? narrow : narrow + 2;
        plan.boxRadii[static_cast<size_t>(pass)] = (width - 1) / 2;
        plan.reach += (width - 1) / 2;
    }
    return plan;
}

// A line is `count` values, each with its neighbours `stride` entries before and after it (the same
// channel of the next pixel along a row, or the same column of the next row in a strip of rows).
// Input lines carry the filter's reach on both ends: reach × stride extra entries each side.

// out[j] = Σ_k kernel[k] · in[j + k·stride], summed from the first tap on, in floats. Each output is
// summed on its own and in one order, so a pixel comes out the same whatever part of the image is
// filtered around it. Also built for AVX2, taken where the processor has it; without fused
// multiply-adds every sum stays the same.
__attribute__((target_clones("avx2", "default"))) void kernelLine(const float* __restrict in,
                                                                  float* __restrict out, qsizetype count,
                                                                  qsizetype stride,
                                                                  const std::vector<float>& kernel)
{
    constexpr qsizetype kChunk = 16;
    const auto taps = static_cast<qsizetype>(kernel.size());
    const float* weights = kernel.data();
    qsizetype j = 0;
    for (; j + kChunk <= count; j += kChunk) {
        float sums[kChunk] = {};
        for (qsizetype k = 0; k < taps; ++k) {
            const float weight = weights[k];
            const float* __restrict values = in + j + k * stride;
            for (qsizetype l = 0; l < kChunk; ++l)
                sums[l] += weight * values[l];
        }
        std::copy_n(sums, kChunk, out + j);
    }
    for (; j < count; ++j) {
        float sum = 0;
        for (qsizetype k = 0; k < taps; ++k)
            sum += weights[k] * in[j + k * stride];
        out[j] = sum;
    }
}

// One box pass, unscaled: out[j] = Σ in[j + k·stride] for k in [0, 2·radius]. Whole-number sums are
// exact, so a running sum gives the same result wherever it starts.
template <typename Sum, int FixedStride>
void boxLineOver(const Sum* __restrict in, Sum* __restrict out, qsizetype count, qsizetype anyStride,
                 int radius)
{
    const qsizetype stride = FixedStride > 0 ? FixedStride : anyStride;
    const qsizetype width = 2 * static_cast<qsizetype>(radius) + 1;
    const qsizetype first = std::min(stride, count);
    for (qsizetype l = 0; l < first; ++l) {
        Sum sum = 0;
        for (qsizetype k = 0; k < width; ++k)
            sum += in[l + k * stride];
        out[l] = sum;
    }
    for (qsizetype j = stride; j < count; j += stride) {
        const Sum* __restrict previous = out + j - stride;
        Sum* __restrict current = out + j;
        const Sum* __restrict entering = in + j - stride + width * stride;
        const Sum* __restrict leaving = in + j - stride;
        const qsizetype lanes = FixedStride > 0 ? FixedStride : std::min(stride, count - j);
        for (qsizetype l = 0; l < lanes; ++l)
            current[l] = previous[l] + entering[l] - leaving[l];
    }
}

// Bands and strips of full width have lane counts known when compiled, which keeps the running sums
// in registers; the last, partial ones take the general path.
template <typename Sum> void boxLine(const Sum* in, Sum* out, qsizetype count, qsizetype stride, int radius)
{
    if (count % stride == 0) {
        switch (stride) {
        case 8: return boxLineOver<Sum, 8>(in, out, count, stride, radius);
        case 32: return boxLineOver<Sum, 32>(in, out, count, stride, radius);
        case 64: return boxLineOver<Sum, 64>(in, out, count, stride, radius);
        case 256: return boxLineOver<Sum, 256>(in, out, count, stride, radius);
        default: break;
        }
    }
    boxLineOver<Sum, 0>(in, out, count, stride, radius);
}

// Rounded as a whole number first and clamped as one, so that the loops around it vectorize (a
// float clamp does not). Values are never negative enough for truncation to differ from rounding.
std::uint8_t toByte(float value)
{
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(value + 0.5f), 0, 255));
}

// Filters lines: `fill` sets a line and its reach, then `finish` writes the bytes.
class LineFilter {
public:
    LineFilter(const Plan& plan, qsizetype count, qsizetype stride)
        : m_plan(plan), m_count(count), m_stride(stride), m_inputLength(count + 2 * plan.reach * stride)
    {
        double width = 1;
        for (const int radius : plan.boxRadii)
            width *= 2 * radius + 1;
        m_scale = 1 / width;
        m_floatScale = static_cast<float>(m_scale);
        m_wide = 255 * width > double(std::numeric_limits<std::int32_t>::max());
        if (!plan.kernel.empty()) {
            m_floats.resize(static_cast<size_t>(m_inputLength + count));
        } else if (m_wide) {
            m_wideSums.resize(static_cast<size_t>(2 * m_inputLength));
        } else {
            m_sums.resize(static_cast<size_t>(2 * m_inputLength));
        }
    }

    // Calls `fill` with the input line, in the filter's own number type.
    template <typename Fill> void fill(Fill&& fill)
    {
        if (!m_plan.kernel.empty())
            fill(m_floats.data());
        else if (m_wide)
            fill(m_wideSums.data());
        else
            fill(m_sums.data());
    }

    // Filters the input and writes its `count` results as bytes: entry j to
    // out[(j / stride) · outStride + j % stride].
    void finish(std::uint8_t* out, qsizetype outStride)
    {
        if (!m_plan.kernel.empty()) {
            float* result = m_floats.data() + m_inputLength;
            kernelLine(m_floats.data(), result, m_count, m_stride, m_plan.kernel);
            write(result, out, outStride, [](float v) { return toByte(v); });
        } else if (m_wide) {
            write(boxes(m_wideSums.data()), out, outStride, [this](std::int64_t v) { return scaled(v); });
        } else {
            // In floats, which vectorize; a sum is exact below 2^24 and off by far less than the
            // rounding step above.
            write(boxes(m_sums.data()), out, outStride,
                  [this](std::int32_t v) { return toByte(static_cast<float>(v) * m_floatScale); });
        }
    }

private:
    template <typename Sum> const Sum* boxes(Sum* buffer)
    {
        Sum* source = buffer;
        Sum* target = buffer + m_inputLength;
        qsizetype length = m_inputLength;
        for (const int radius : m_plan.boxRadii) {
            length -= 2 * radius * m_stride;
            boxLine(source, target, length, m_stride, radius);
            std::swap(source, target);
        }
        return source;
    }
    template <typename Sum> std::uint8_t scaled(Sum sum) const
    {
        return static_cast<std::uint8_t>(
            std::min(static_cast<int>(static_cast<double>(sum) * m_scale + 0.5), 255));
    }
    template <typename Value, typename Convert>
    void write(const Value* result, std::uint8_t* out, qsizetype outStride, Convert convert) const
    {
        if (outStride == m_stride) {
            for (qsizetype j = 0; j < m_count; ++j)
                out[j] = convert(result[j]);
            return;
        }
        for (qsizetype j = 0; j < m_count; j += m_stride) {
            std::uint8_t* __restrict target = out + (j / m_stride) * outStride;
            const Value* __restrict values = result + j;
            const qsizetype lanes = std::min(m_stride, m_count - j);
            for (qsizetype l = 0; l < lanes; ++l)
                target[l] = convert(values[l]);
        }
    }

    const Plan& m_plan;
    qsizetype m_count;
    qsizetype m_stride;
    qsizetype m_inputLength;
    double m_scale = 1;
    float m_floatScale = 1;
    bool m_wide = false;
    std::vector<float> m_floats;
    std::vector<std::int32_t> m_sums;
    std::vector<std::int64_t> m_wideSums;
};

// Rows filtered together along x, and columns filtered together along y.
constexpr int kBandRows = 8;
constexpr int kStripColumns = 64;

struct Pixels {
    const std::uint8_t* bits;
    qsizetype bytesPerLine;
    int width;
    int height;
    const std::uint8_t* row(int y) const { return bits + y * bytesPerLine; }
};

// Filters `area` of `source` into the same pixels of `target`: rows along x into `across` (the rows
// the columns need, from row `acrossFirst` on), then columns along y.
template <int Channels>
void filterArea(const Pixels& source, std::uint8_t* targetBits, qsizetype targetStride, const QRect& area,
                const Plan& plan, BlurEdges edges)
{
    constexpr int channels = Channels;
    const int reach = plan.reach;
    const bool transparent = edges == BlurEdges::Transparent;
    const int width = area.width();
    const int height = area.height();
    const int firstRow = std::max(0, area.top() - reach);
    const int lastRow = std::min(source.height - 1, area.bottom() + reach);

    // Rows along x, rounded to bytes as a whole pass. Filtering the whole image, the rows go straight
    // into the target, where the columns are read from and written back a strip at a time.
    const bool whole = area == QRect(0, 0, source.width, source.height);
    std::vector<std::uint8_t> rowsBuffer;
    std::uint8_t* across = targetBits;
    qsizetype acrossStride = targetStride;
    if (!whole) {
        acrossStride = static_cast<qsizetype>(width) * channels;
        rowsBuffer.resize(static_cast<size_t>(acrossStride * (lastRow - firstRow + 1)));
        across = rowsBuffer.data();
    }
    // A band of rows at a time, each step holding one pixel of every row of the band side by side,
    // so that the running sums of the rows go along together.
    {
        const int fullLanes = kBandRows * channels;
        LineFilter band(plan, static_cast<qsizetype>(width) * fullLanes, fullLanes);
        std::optional<LineFilter> lastBand;
        std::vector<std::uint8_t> bytes(static_cast<size_t>(width) * fullLanes);
        for (int y0 = firstRow; y0 <= lastRow; y0 += kBandRows) {
            const int rows = std::min(kBandRows, lastRow - y0 + 1);
            const int lanes = rows * channels;
            if (lanes != fullLanes) lastBand.emplace(plan, static_cast<qsizetype>(width) * lanes, lanes);
            LineFilter& line = lanes == fullLanes ? band : *lastBand;
            line.fill([&](auto* values) {
                // Clamped edges repeat the end pixels; transparent ones are empty. Step by step, each
                // step taking one pixel of every row of the band.
                std::array<const std::uint8_t*, kBandRows> rowsAt{};
                for (int r = 0; r < rows; ++r)
                    rowsAt[static_cast<size_t>(r)] = source.row(y0 + r);
                for (int i = 0; i < width + 2 * reach; ++i) {
                    const int x = area.left() - reach + i;
                    auto* __restrict value = values + static_cast<qsizetype>(i) * lanes;
                    if ((x < 0 || x >= source.width) && transparent) {
                        std::fill(value, value + lanes, 0);
                        continue;
                    }
                    const int offset = std::clamp(x, 0, source.width - 1) * channels;
                    for (int r = 0; r < rows; ++r) {
                        const std::uint8_t* __restrict pixel = rowsAt[static_cast<size_t>(r)] + offset;
                        for (int c = 0; c < channels; ++c)
                            value[r * channels + c] = pixel[c];
                    }
                }
            });
            line.finish(bytes.data(), lanes);
            std::array<std::uint8_t*, kBandRows> targetRows{};
            for (int r = 0; r < rows; ++r)
                targetRows[static_cast<size_t>(r)] = across + (y0 + r - firstRow) * acrossStride;
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* __restrict step = bytes.data() + static_cast<qsizetype>(x) * lanes;
                for (int r = 0; r < rows; ++r)
                    for (int c = 0; c < channels; ++c)
                        targetRows[static_cast<size_t>(r)][x * channels + c] = step[r * channels + c];
            }
        }
    }

    // Columns along y, a strip at a time so that each step reads and writes a stretch of a row.
    const qsizetype fullLanes = static_cast<qsizetype>(kStripColumns) * channels;
    LineFilter strip(plan, fullLanes * height, fullLanes);
    std::optional<LineFilter> lastStrip;
    for (int x0 = 0; x0 < width; x0 += kStripColumns) {
        const qsizetype lanes = static_cast<qsizetype>(std::min(kStripColumns, width - x0)) * channels;
        if (lanes != fullLanes) lastStrip.emplace(plan, lanes * height, lanes);
        LineFilter& column = lanes == fullLanes ? strip : *lastStrip;
        column.fill([&](auto* values) {
            for (int i = 0; i < height + 2 * reach; ++i) {
                const int y = area.top() - reach + i;
                auto* value = values + static_cast<qsizetype>(i) * lanes;
                if ((y < 0 || y >= source.height) && transparent) {
                    std::fill(value, value + lanes, 0);
                    continue;
                }
                const std::uint8_t* __restrict bytes =
                    across + (std::clamp(y, 0, source.height - 1) - firstRow) * acrossStride +
                    static_cast<qsizetype>(x0) * channels;
                for (qsizetype l = 0; l < lanes; ++l)
                    value[l] = bytes[l];
            }
        });
        column.finish(targetBits + area.top() * targetStride + (area.left() + x0) * channels, targetStride);
    }
}

// out[i] += weight · in[i] for `count` entries, in floats; also built for AVX2, which has no fused
// multiply-add, so every sum stays the one the plain loop makes.
__attribute__((target_clones("avx2", "default"))) void addWeighted(float* __restrict out,
                                                                   const float* __restrict in,
                                                                   qsizetype count, float weight)
{
    for (qsizetype i = 0; i < count; ++i)
        out[i] += weight * in[i];
}

__attribute__((target_clones("avx2", "default"))) void addWeightedBytes(float* __restrict out,
                                                                        const std::uint8_t* __restrict in,
                                                                        qsizetype count, float weight)
{
    for (qsizetype i = 0; i < count; ++i)
        out[i] += weight * static_cast<float>(in[i]);
}

// The sampled kernel over a coverage mask (one byte a pixel) with transparent edges, the blur of a
// shadow: most of such a mask is empty, and a pixel whose kernel covers nothing drawn stays empty.
// So each row is filtered only around its drawn pixels, and each output row only where the rows it
// reads hold anything. Every filtered pixel still adds the same products in the same order as
// filterArea, the ones left out being exact zeros, so both give the same bytes.
void filterCoverage(const Pixels& source, std::uint8_t* targetBits, qsizetype targetStride, const QRect& area,
                    const Plan& plan)
{
    const int reach = plan.reach;
    const int taps = static_cast<int>(plan.kernel.size());
    const int width = area.width();
    const int firstRow = std::max(0, area.top() - reach);
    const int lastRow = std::min(source.height - 1, area.bottom() + reach);
    if (width <= 0 || lastRow < firstRow) return;

    // Rows along x, rounded to bytes, and for each the columns (from the area's left) that may hold
    // anything; an empty range (first > last) holds nothing.
    struct Range {
        int first = 0;
        int last = -1;
    };
    // Only the ranges are ever read back, so the rest is left as it comes.
    const auto across = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<size_t>(lastRow - firstRow + 1) *
                                                                         static_cast<size_t>(width));
    std::vector<Range> ranges(static_cast<size_t>(lastRow - firstRow + 1));
    std::vector<float> line(static_cast<size_t>(width + 2 * reach));
    std::vector<float> sums(static_cast<size_t>(width));
    const int readFirst = std::max(0, area.left() - reach);
    const int readLast = std::min(source.width - 1, area.right() + reach);
    for (int y = firstRow; y <= lastRow; ++y) {
        const std::optional<std::pair<int, int>> drawn =
            coveredSpan(source.row(y) + readFirst, readLast - readFirst + 1);
        if (!drawn) continue;
        const int from = std::max(readFirst + drawn->first - reach, area.left()) - area.left();
        const int to = std::min(readFirst + drawn->second + reach, area.right()) - area.left();
        const int count = to - from + 1;
        const int start = area.left() + from - reach;
        const std::uint8_t* pixels = source.row(y);
        // Transparent beyond the image's sides.
        const int inFirst = std::max(start, 0);
        const int inLast = std::min(start + count + 2 * reach, source.width) - 1;
        std::fill(line.begin(), line.begin() + (inFirst - start), 0.0f);
        for (int x = inFirst; x <= inLast; ++x)
            line[static_cast<size_t>(x - start)] = pixels[x];
        std::fill(line.begin() + (inLast + 1 - start), line.begin() + (count + 2 * reach), 0.0f);
        std::fill_n(sums.begin(), count, 0.0f);
        for (int k = 0; k < taps; ++k)
            addWeighted(sums.data(), line.data() + k, count, plan.kernel[static_cast<size_t>(k)]);
        std::uint8_t* out = across.get() + static_cast<qsizetype>(y - firstRow) * width + from;
        for (int i = 0; i < count; ++i)
            out[i] = toByte(sums[static_cast<size_t>(i)]);
        ranges[static_cast<size_t>(y - firstRow)] = {from, to};
    }

    // Columns along y, a row of outputs at a time, each adding the rows it reads that hold anything.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        std::uint8_t* out = targetBits + y * targetStride + area.left();
        const int top = std::max(y - reach, firstRow);
        const int bottom = std::min(y + reach, lastRow);
        int from = width;
        int to = -1;
        for (int row = top; row <= bottom; ++row) {
            const Range range = ranges[static_cast<size_t>(row - firstRow)];
            if (range.first > range.last) continue;
            from = std::min(from, range.first);
            to = std::max(to, range.last);
        }
        if (from > to) {
            std::fill_n(out, width, 0);
            continue;
        }
        std::fill_n(sums.begin() + from, to - from + 1, 0.0f);
        for (int row = top; row <= bottom; ++row) {
            const Range range = ranges[static_cast<size_t>(row - firstRow)];
            if (range.first > range.last) continue;
            addWeightedBytes(sums.data() + range.first,
                             across.get() + static_cast<qsizetype>(row - firstRow) * width + range.first,
                             range.last - range.first + 1,
                             plan.kernel[static_cast<size_t>(row - (y - reach))]);
        }
        std::fill_n(out, from, 0);
        for (int x = from; x <= to; ++x)
            out[x] = toByte(sums[static_cast<size_t>(x)]);
        std::fill_n(out + to + 1, width - to - 1, 0);
    }
}

bool blurrable(const QImage& image)
{
    return image.format() == QImage::Format_Alpha8 || image.format() == QImage::Format_ARGB32_Premultiplied;
}

void filter(const QImage& source, QImage& target, const QRect& area, double sigma, BlurEdges edges)
{
    // Past the image's larger side a wider blur changes next to nothing; holding the deviation there
    // keeps the work and the padding bounded for any radius.
    sigma = std::min(sigma, double(std::max(source.width(), source.height())));
    const Plan plan = planFor(sigma);
    const Pixels pixels{source.constBits(), source.bytesPerLine(), source.width(), source.height()};
    std::uint8_t* bits = target.bits();
    if (bits == nullptr) return;
    if (source.format() == QImage::Format_Alpha8 && !plan.kernel.empty() && edges == BlurEdges::Transparent)
        filterCoverage(pixels, bits, target.bytesPerLine(), area, plan);
    else if (source.format() == QImage::Format_Alpha8)
        filterArea<1>(pixels, bits, target.bytesPerLine(), area, plan, edges);
    else
        filterArea<4>(pixels, bits, target.bytesPerLine(), area, plan, edges);
}

} // namespace

std::optional<std::pair<int, int>> coveredSpan(const std::uint8_t* line, int count)
{
    // Eight bytes at a time over the empty stretches.
    constexpr int kWord = sizeof(std::uint64_t);
    const auto emptyWord = [&](int at) {
        std::uint64_t word = 0;
        std::memcpy(&word, line + at, kWord);
        return word == 0;
    };
    int first = 0;
    while (first + kWord <= count && emptyWord(first))
        first += kWord;
    while (first < count && line[first] == 0)
        ++first;
    if (first == count) return std::nullopt;
    int end = count;
    while (end - kWord > first && emptyWord(end - kWord))
        end -= kWord;
    while (line[end - 1] == 0)
        --end;
    return std::pair{first, end - 1};
}

int gaussianReach(double sigma)
{
    return sigma > 0 ? planFor(sigma).reach : 0;
}

QImage gaussianBlurred(const QImage& image, double sigma, BlurEdges edges)
{
    if (image.isNull()) return {};
    const bool alphaOnly = image.format() == QImage::Format_Alpha8;
    const QImage source =
        image.convertToFormat(alphaOnly ? QImage::Format_Alpha8 : QImage::Format_ARGB32_Premultiplied);
    if (source.isNull() || !(sigma > 0)) return source;
    QImage result(source.size(), source.format());
    if (result.isNull()) return {};
    filter(source, result, source.rect(), sigma, edges);
    return result;
}

bool gaussianBlurArea(const QImage& source, QImage& target, const QRect& area, double sigma, BlurEdges edges)
{
    if (source.isNull() || !blurrable(source) || target.size() != source.size() ||
        target.format() != source.format())
        return false;
    const QRect inside = area & source.rect();
    if (inside.isEmpty()) return true;
    if (!(sigma > 0)) {
        const int bytes = source.depth() / 8;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            std::copy_n(source.constScanLine(y) + inside.left() * bytes, inside.width() * bytes,
                        target.scanLine(y) + inside.left() * bytes);
        return true;
    }
    filter(source, target, inside, sigma, edges);
    return true;
}

} // namespace tulvo::annotation
