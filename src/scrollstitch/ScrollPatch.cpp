#include "scrollstitch/ScrollPatch.h"

#include "scrollstitch/ScrollRowMath.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace tulvo {

namespace {

// Gray = (77 R + 150 G + 29 B) / 256, truncated; the weights sum to 256, so white stays 255.
constexpr std::array<std::uint32_t, 4> kBgraWeights = {29, 150, 77, 0};
constexpr std::array<std::uint32_t, 4> kRgbaWeights = {77, 150, 29, 0};
constexpr std::uint32_t kWeightShift = 8;

// A trailing inset is taken only when it leaves more than three quarters of the frame.
constexpr std::int64_t kInsetWidthFactor = 4;

// Gray bytes of `count` pixels. The weights are copied into locals: a byte store may alias anything,
// so read through a reference they would be reloaded for every pixel and the loop would not vectorise.
void grayRow(const std::uint8_t* src, std::uint8_t* dst, std::int64_t count,
             const std::array<std::uint32_t, 4>& weights)
{
    const std::uint32_t w0 = weights[0], w1 = weights[1], w2 = weights[2], w3 = weights[3];
    for (std::int64_t x = 0; x < count; ++x) {
        const std::uint8_t* p = src + 4 * x;
        dst[x] = static_cast<std::uint8_t>((w0 * p[0] + w1 * p[1] + w2 * p[2] + w3 * p[3]) >> kWeightShift);
    }
}

// One output column of the box filter: `count` gray bytes from `begin`, averaged with rounding to
// nearest, (sum + count / 2) / count. The division is a multiplication by 2^32 / count rounded up
// and a shift: with m = floor(2^32 / count) + 1 the quotient floor(n m / 2^32) is exact for every
// n < 2^32 / count, and n stays under 256 count, so counts under 2^12 divide this way; wider ones
// (a frame squeezed thousands of times over) divide plainly.
//
// Spans of up to 8 columns, which is what squeezing a frame into a sample takes, are summed from one
// 8-byte word: the bytes past the span masked off, then added pairwise into four 16-bit lanes and
// the lanes into the top one by a multiplication (8 x 255 cannot carry out of a lane). The row
// being read carries 8 bytes of padding for the word of its last columns.
struct BoxColumn {
    static constexpr std::uint32_t kMaxReciprocalCount = std::uint32_t{1} << 12;
    static constexpr int kReciprocalShift = 32;
    static constexpr std::int64_t kWordBytes = 8;

    std::int64_t begin = 0;
    std::int64_t count = 1;
    std::uint64_t reciprocal = 0; // 0: divide plainly
    std::uint64_t wordMask = 0;   // 0: the span is wider than a word

    static BoxColumn spanning(std::int64_t begin, std::int64_t count)
    {
        const auto c = static_cast<std::uint64_t>(count);
        const std::uint64_t reciprocal =
            c < kMaxReciprocalCount ? (std::uint64_t{1} << kReciprocalShift) / c + 1 : 0;
        std::uint64_t wordMask = 0;
        if (count <= kWordBytes) {
            std::array<std::uint8_t, kWordBytes> bytes{};
            std::fill_n(bytes.begin(), count, std::uint8_t{0xFF});
            std::memcpy(&wordMask, bytes.data(), sizeof wordMask);
        }
        return {begin, count, reciprocal, wordMask};
    }
    // The sum of the span's bytes of `row` (padded as above).
    std::uint32_t sum(const std::uint8_t* row) const
    {
        if (wordMask == 0) {
            std::uint32_t total = 0;
            for (std::int64_t x = begin; x < begin + count; ++x)
                total += row[x];
            return total;
        }
        constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FF;
        constexpr std::uint64_t kLaneOnes = 0x0001000100010001;
        constexpr int kTopLane = 48;
        std::uint64_t word = 0;
        std::memcpy(&word, row + begin, sizeof word);
        word &= wordMask;
        const std::uint64_t pairs = (word & kEvenBytes) + ((word >> 8) & kEvenBytes);
        return static_cast<std::uint32_t>((pairs * kLaneOnes) >> kTopLane);
    }
    std::uint32_t roundedMean(std::uint32_t sum) const
    {
        const auto c = static_cast<std::uint32_t>(count);
        const std::uint64_t n = sum + c / 2;
        if (reciprocal == 0) return static_cast<std::uint32_t>(n / c);
        return static_cast<std::uint32_t>((n * reciprocal) >> kReciprocalShift);
    }
};

} // namespace

std::int64_t ScrollPatch::usableInset(std::int64_t imageWidth, std::int64_t trailingInset)
{
    return trailingInset >= 1 && kInsetWidthFactor * trailingInset < imageWidth ? trailingInset : 0;
}

std::optional<std::vector<std::uint8_t>> ScrollPatch::fastGray(const ScrollImage& image,
                                                               std::int64_t sourceWidth, std::int64_t width)
{
    if (!image.isValid() || sourceWidth <= 0 || width <= 0 || sourceWidth > image.width) return std::nullopt;
    const std::array<std::uint32_t, 4>& weights =
        image.order == ScrollPixelOrder::bgra ? kBgraWeights : kRgbaWeights;
    const std::int64_t height = image.height;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width * height));
    if (width == sourceWidth) {
        for (std::int64_t y = 0; y < height; ++y)
            grayRow(image.row(y), out.data() + y * width, width, weights);
        return out;
    }

    // Box filter: output column j of w averages source columns j W / w ..< (j + 1) W / w (at least
    // one, so widening repeats columns), rounding to nearest. The columns' spans and divisors are the same
    // on every row, so they are worked out once; a division per output pixel would cost more than
    // the rest of the conversion.
    std::vector<BoxColumn> columns(static_cast<std::size_t>(width));
    for (std::int64_t j = 0; j < width; ++j) {
        const std::int64_t begin = j * sourceWidth / width;
        const std::int64_t end = std::max(begin + 1, (j + 1) * sourceWidth / width);
        columns[static_cast<std::size_t>(j)] = BoxColumn::spanning(begin, end - begin);
    }
    std::vector<std::uint8_t> fullRow(static_cast<std::size_t>(sourceWidth + BoxColumn::kWordBytes));
    const BoxColumn* column = columns.data();
    for (std::int64_t y = 0; y < height; ++y) {
        grayRow(image.row(y), fullRow.data(), sourceWidth, weights);
        std::uint8_t* dst = out.data() + y * width;
        for (std::int64_t j = 0; j < width; ++j)
            dst[j] = static_cast<std::uint8_t>(column[j].roundedMean(column[j].sum(fullRow.data())));
    }
    return out;
}

std::optional<ScrollPatch> ScrollPatch::make(const ScrollImage& image, std::int64_t maxColumns,
                                             std::int64_t trailingInset)
{
    if (!image.isValid() || maxColumns < 1) return std::nullopt;
    const std::int64_t usableWidth = image.width - usableInset(image.width, trailingInset);
    const std::int64_t columns = std::min(maxColumns, usableWidth);
    std::optional<std::vector<std::uint8_t>> gray = fastGray(image, usableWidth, columns);
    if (!gray) return std::nullopt;
    ScrollPatch patch{columns, image.height, std::vector<float>(gray->begin(), gray->end())};
    return patch;
}

ScrollPatch ScrollPatch::coarsened(std::int64_t rowScale, std::int64_t colScale) const
{
    if ((rowScale < 2 && colScale < 2) || width < 1 || height < 1) return *this;
    const std::int64_t r = std::max<std::int64_t>(1, rowScale);
    const std::int64_t c = std::max<std::int64_t>(1, colScale);
    const std::int64_t newHeight = std::max<std::int64_t>(1, height / r);
    const std::int64_t newWidth = std::max<std::int64_t>(1, width / c);
    ScrollPatch out{newWidth, newHeight, std::vector<float>(static_cast<std::size_t>(newWidth * newHeight))};
    std::vector<float> block(static_cast<std::size_t>(width));
    for (std::int64_t i = 0; i < newHeight; ++i) {
        const std::int64_t rows = std::min(r, height - i * r);
        std::copy_n(row(i * r), width, block.begin());
        for (std::int64_t k = 1; k < rows; ++k) {
            const float* src = row(i * r + k);
            for (std::int64_t x = 0; x < width; ++x)
                block[static_cast<std::size_t>(x)] += src[x];
        }
        float* dst = out.pixels.data() + i * newWidth;
        for (std::int64_t j = 0; j < newWidth; ++j) {
            // A patch narrower than one column block averages the columns it has.
            const std::int64_t columns = std::min(c, width - j * c);
            float sum = 0;
            for (std::int64_t k = 0; k < columns; ++k)
                sum += block[static_cast<std::size_t>(j * c + k)];
            dst[j] = sum * (1.0f / static_cast<float>(rows * columns));
        }
    }
    return out;
}

double ScrollPatch::rowMAD(std::int64_t y, const ScrollPatch& other, std::int64_t r) const
{
    return static_cast<double>(ScrollRowMath::sumAbsDiff(row(y), other.row(r), width)) /
           static_cast<double>(width);
}

double ScrollPatch::changedRowMAD(std::int64_t y, const ScrollPatch& other, std::int64_t r,
                                  float inPlaceThreshold) const
{
    const float* self = row(y);
    const float* inPlace = other.row(y);
    const float* shifted = other.row(r);
    // Partial sums in lanes, as ScrollRowMath adds rows, so that the loop vectorises; on whole gray
    // levels every sum is exact, in any order. Unchanged columns are masked out rather than skipped:
    // the compiler turns neither a branch nor a select on a float comparison (which may trap) into
    // vector code.
    constexpr int kLanes = ScrollRowMath::kLanes;
    const auto changedDifference = [&](std::int64_t x) {
        const float still = std::fabs(self[x] - inPlace[x]);
        const float moved = std::fabs(self[x] - shifted[x]);
        const std::uint32_t mask = still > inPlaceThreshold ? ~std::uint32_t{0} : 0;
        return std::bit_cast<float>(std::bit_cast<std::uint32_t>(moved) & mask);
    };
    float lanes[kLanes] = {};
    std::int64_t x = 0;
    for (; x + kLanes <= width; x += kLanes)
        for (int k = 0; k < kLanes; ++k)
            lanes[k] += changedDifference(x + k);
    float tail = 0;
    for (; x < width; ++x)
        tail += changedDifference(x);
    return static_cast<double>(ScrollRowMath::combine(lanes, tail)) / static_cast<double>(width);
}

double ScrollPatch::columnMAD(std::int64_t x, const ScrollPatch& other, std::int64_t c,
                              ScrollRowRange rows) const
{
    if (rows.upper <= rows.lower) return 0;
    double sum = 0;
    for (std::int64_t y = rows.lower; y < rows.upper; ++y)
        sum += std::fabs(static_cast<double>(row(y)[x]) - static_cast<double>(other.row(y)[c]));
    return sum / static_cast<double>(rows.upper - rows.lower);
}

double ScrollPatch::columnTexture(std::int64_t x, ScrollRowRange rows) const
{
    const std::int64_t length = rows.upper - rows.lower;
    if (length < 2) return 0;
    double sum = 0;
    for (std::int64_t y = rows.lower; y + 1 < rows.upper; ++y)
        sum += std::fabs(static_cast<double>(row(y)[x]) - static_cast<double>(row(y + 1)[x]));
    return sum / static_cast<double>(length - 1);
}

std::vector<float> ScrollPatch::rowTexture() const
{
    if (height <= 0) return {};
    std::vector<float> texture(static_cast<std::size_t>(height), 0.0f);
    for (std::int64_t y = 0; y + 1 < height; ++y)
        texture[static_cast<std::size_t>(y)] =
            ScrollRowMath::sumAbsDiff(row(y), row(y + 1), width) / static_cast<float>(width);
    if (height >= 2) texture.back() = texture[texture.size() - 2];
    return texture;
}

} // namespace tulvo
