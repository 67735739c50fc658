#include "annotation/GaussianBlur.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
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

// Lines are filtered in bundles: `length` steps along the line, each holding `lanes` independent
// values side by side (the channels of a band of rows along x, or the channels of a strip of
// columns along y). Every lane is filtered the same way, so the byte order of the pixel format does
// not matter, and the innermost loops run across lanes, which the compiler vectorizes.
//
// A bundle is padded on both ends by the filter's whole reach. Each pass computes only the steps
// whose inputs are all there, so the valid range shrinks by the pass's radius at each end; after
// the last pass exactly the unpadded steps are left.

// A span of valid steps [first, last).
struct Span {
    int first;
    int last;
};

template <int FixedLanes>
Span boxPassOver(const float* __restrict source, float* __restrict target, Span valid, int anyLanes,
                 int radius, float* __restrict anySums)
{
    const int lanes = FixedLanes > 0 ? FixedLanes : anyLanes;
    float fixedSums[FixedLanes > 0 ? FixedLanes : 1];
    float* __restrict sums = FixedLanes > 0 ? fixedSums : anySums;
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    auto step = [&](int index) { return source + static_cast<qsizetype>(index) * lanes; };
    std::fill(sums, sums + lanes, 0.0f);
    for (int j = valid.first; j <= valid.first + 2 * radius; ++j) {
        const float* values = step(j);
        for (int l = 0; l < lanes; ++l)
            sums[l] += values[l];
    }
    const Span result{valid.first + radius, valid.last - radius};
    for (int i = result.first; i < result.last; ++i) {
        float* out = target + static_cast<qsizetype>(i) * lanes;
        for (int l = 0; l < lanes; ++l)
            out[l] = sums[l] * scale;
        if (i + 1 == result.last) break;
        const float* entering = step(i + radius + 1);
        const float* leaving = step(i - radius);
        for (int l = 0; l < lanes; ++l)
            sums[l] += entering[l] - leaving[l];
    }
    return result;
}

template <int FixedLanes>
Span kernelPassOver(const float* __restrict source, float* __restrict target, Span valid, int anyLanes,
                    const std::vector<float>& kernel)
{
    const int lanes = FixedLanes > 0 ? FixedLanes : anyLanes;
    const int radius = static_cast<int>(kernel.size() / 2);
    const float* weights = kernel.data() + radius;
    const Span result{valid.first + radius, valid.last - radius};
    for (int i = result.first; i < result.last; ++i) {
        float* __restrict out = target + static_cast<qsizetype>(i) * lanes;
        std::fill(out, out + lanes, 0.0f);
        for (int k = -radius; k <= radius; ++k) {
            const float weight = weights[k];
            const float* __restrict values = source + static_cast<qsizetype>(i + k) * lanes;
            for (int l = 0; l < lanes; ++l)
                out[l] += weight * values[l];
        }
    }
    return result;
}

// Room for one bundle and its passes.
class Bundle {
public:
    Bundle(int length, int lanes)
        : m_line(static_cast<size_t>(length) * static_cast<size_t>(lanes)), m_spare(m_line.size()),
          m_sums(static_cast<size_t>(lanes)), m_length(length)
    {
    }

    // Step `i` of the line to fill.
    float* step(int i, int lanes) { return m_line.data() + static_cast<qsizetype>(i) * lanes; }

    // Runs the plan over the line; returns the filtered steps, of which [reach, length - reach) are
    // the result.
    const float* filter(int lanes, const Plan& plan)
    {
        // Full bands and strips (of one or four channels) have lane counts known at compile time,
        // which keeps the running sums in registers; the last partial ones take the general path.
        switch (lanes) {
        case 8: return filterOver<8>(lanes, plan);
        case 32: return filterOver<32>(lanes, plan);
        case 64: return filterOver<64>(lanes, plan);
        case 256: return filterOver<256>(lanes, plan);
        default: return filterOver<0>(lanes, plan);
        }
    }

private:
    template <int FixedLanes> const float* filterOver(int lanes, const Plan& plan)
    {
        const Span all{0, m_length};
        if (!plan.kernel.empty()) {
            kernelPassOver<FixedLanes>(m_line.data(), m_spare.data(), all, lanes, plan.kernel);
            return m_spare.data();
        }
        float* source = m_line.data();
        float* target = m_spare.data();
        Span valid = all;
        for (const int radius : plan.boxRadii) {
            valid = boxPassOver<FixedLanes>(source, target, valid, lanes, radius, m_sums.data());
            std::swap(source, target);
        }
        return source;
    }

    std::vector<float> m_line;
    std::vector<float> m_spare;
    std::vector<float> m_sums;
    int m_length;
};

// Rounded as a whole number first and clamped as one, so that the loops around it vectorize (a
// float clamp does not). Values are never negative enough for truncation to differ from rounding.
std::uint8_t toByte(float value)
{
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(value + 0.5f), 0, 255));
}

// The pixel rows of an image, taken once (a QImage's own row accessors check for a detach on every
// call).
struct Rows {
    std::uint8_t* bits;
    qsizetype bytesPerLine;
    int width;
    int height;

    explicit Rows(QImage& image)
        : bits(image.bits()), bytesPerLine(image.bytesPerLine()), width(image.width()), height(image.height())
    {
    }
    std::uint8_t* row(int y) const { return bits + y * bytesPerLine; }
};

// Rows filtered together along x: enough lanes to fill vector registers and to hide the latency of
// the running sums.
constexpr int kBandRows = 8;
// Columns filtered together along y.
constexpr int kStripColumns = 64;

// Filters every row along x, in place, a band of kBandRows rows at a time.
template <int Channels> void filterRows(const Rows& rows, const Plan& plan, BlurEdges edges)
{
    constexpr int channels = Channels;
    const int width = rows.width;
    const int reach = plan.reach;
    const int length = width + 2 * reach;
    const int bands = (rows.height + kBandRows - 1) / kBandRows;
    Bundle bundle(length, kBandRows * channels);
    for (int band = 0; band < bands; ++band) {
        const int y0 = band * kBandRows;
        const int bandRows = std::min(kBandRows, rows.height - y0);
        const int lanes = bandRows * channels;
        std::array<std::uint8_t*, kBandRows> bandRowsAt{};
        for (int r = 0; r < bandRows; ++r)
            bandRowsAt[static_cast<size_t>(r)] = rows.row(y0 + r);
        // Step by step, each step taking one pixel of every row of the band.
        for (int i = 0; i < length; ++i) {
            const int x = i - reach;
            float* __restrict values = bundle.step(i, lanes);
            if ((x < 0 || x >= width) && edges == BlurEdges::Transparent) {
                std::fill(values, values + lanes, 0.0f);
                continue;
            }
            const int offset = std::clamp(x, 0, width - 1) * channels;
            for (int r = 0; r < bandRows; ++r) {
                const std::uint8_t* __restrict pixel = bandRowsAt[static_cast<size_t>(r)] + offset;
                for (int c = 0; c < channels; ++c)
                    values[r * channels + c] = pixel[c];
            }
        }
        const float* result = bundle.filter(lanes, plan);
        for (int x = 0; x < width; ++x) {
            const float* __restrict values = result + static_cast<qsizetype>(x + reach) * lanes;
            for (int r = 0; r < bandRows; ++r) {
                std::uint8_t* __restrict pixel = bandRowsAt[static_cast<size_t>(r)] + x * channels;
                for (int c = 0; c < channels; ++c)
                    pixel[c] = toByte(values[r * channels + c]);
            }
        }
    }
}

// Filters every column along y, in place, a strip of kStripColumns columns at a time so that each
// step reads and writes whole stretches of a row.
template <int Channels> void filterColumns(const Rows& rows, const Plan& plan, BlurEdges edges)
{
    constexpr int channels = Channels;
    const int height = rows.height;
    const int reach = plan.reach;
    const int length = height + 2 * reach;
    const int strips = (rows.width + kStripColumns - 1) / kStripColumns;
    Bundle bundle(length, kStripColumns * channels);
    for (int strip = 0; strip < strips; ++strip) {
        const int x0 = strip * kStripColumns;
        const int lanes = std::min(kStripColumns, rows.width - x0) * channels;
        for (int i = 0; i < length; ++i) {
            const int y = i - reach;
            float* __restrict values = bundle.step(i, lanes);
            if ((y < 0 || y >= height) && edges == BlurEdges::Transparent) {
                std::fill(values, values + lanes, 0.0f);
                continue;
            }
            const std::uint8_t* __restrict source = rows.row(std::clamp(y, 0, height - 1)) + x0 * channels;
            for (int l = 0; l < lanes; ++l)
                values[l] = source[l];
        }
        const float* result = bundle.filter(lanes, plan);
        for (int y = 0; y < height; ++y) {
            std::uint8_t* __restrict target = rows.row(y) + x0 * channels;
            const float* __restrict values = result + static_cast<qsizetype>(y + reach) * lanes;
            for (int l = 0; l < lanes; ++l)
                target[l] = toByte(values[l]);
        }
    }
}

} // namespace

QImage gaussianBlurred(const QImage& image, double sigma, BlurEdges edges)
{
    if (image.isNull()) return {};
    const bool alphaOnly = image.format() == QImage::Format_Alpha8;
    QImage result =
        image.convertToFormat(alphaOnly ? QImage::Format_Alpha8 : QImage::Format_ARGB32_Premultiplied);
    if (result.isNull() || !(sigma > 0)) return result;
    // Past the image's larger side a wider blur changes next to nothing; holding the deviation there
    // keeps the work and the padding bounded for any radius.
    sigma = std::min(sigma, double(std::max(image.width(), image.height())));

    const Plan plan = planFor(sigma);
    const Rows rows(result);
    if (rows.bits == nullptr) return {};
    if (alphaOnly) {
        filterRows<1>(rows, plan, edges);
        filterColumns<1>(rows, plan, edges);
    } else {
        filterRows<4>(rows, plan, edges);
        filterColumns<4>(rows, plan, edges);
    }
    return result;
}

} // namespace tulvo::annotation
