#include "scrollstitch/ScrollPatch.h"

#include "scrollstitch/ScrollRowMath.h"

#include <algorithm>
#include <array>
#include <cmath>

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

    // Box filter: output column j averages source columns first[j] ..< first[j + 1] (at least one,
    // so widening repeats columns), rounding to nearest.
    std::vector<std::int64_t> bounds(static_cast<std::size_t>(width) + 1);
    for (std::int64_t j = 0; j <= width; ++j)
        bounds[static_cast<std::size_t>(j)] = j * sourceWidth / width;
    std::vector<std::uint8_t> fullRow(static_cast<std::size_t>(sourceWidth));
    const std::int64_t* first = bounds.data();
    const std::uint8_t* gray = fullRow.data();
    for (std::int64_t y = 0; y < height; ++y) {
        grayRow(image.row(y), fullRow.data(), sourceWidth, weights);
        std::uint8_t* dst = out.data() + y * width;
        for (std::int64_t j = 0; j < width; ++j) {
            const std::int64_t begin = first[j];
            const std::int64_t end = std::max(begin + 1, first[j + 1]);
            std::uint32_t sum = 0;
            for (std::int64_t x = begin; x < end; ++x)
                sum += gray[x];
            const auto count = static_cast<std::uint32_t>(end - begin);
            dst[j] = static_cast<std::uint8_t>((sum + count / 2) / count);
        }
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
    float sum = 0;
    for (std::int64_t x = 0; x < width; ++x)
        if (std::fabs(self[x] - inPlace[x]) > inPlaceThreshold) sum += std::fabs(self[x] - shifted[x]);
    return static_cast<double>(sum) / static_cast<double>(width);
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
