#include "translationpipeline/BackdropSampling.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tulvo {

namespace backdrop_detail {

using annotation::RGBAColor;

// The longer side of the grid a region is rendered into.
constexpr double kGridSide = 48;
// The region around a box: a ring of this many pixels shows the background.
constexpr double kRingWidth = 3;
// A region narrower or lower than this has too little background to read.
constexpr int kMinRegionSide = 2;
// A text colour must cover this share of the inside pixels (and at least kMinTextPixels of them), so a
// stray pixel never becomes the text colour.
constexpr double kMinTextShare = 0.03;
constexpr int kMinTextPixels = 2;
// The least contrast of a text colour against its backdrop that still reads (WCAG AA).
constexpr double kMinContrast = 4.5;

// A colour reduced to the top four bits of each channel.
using Key = std::uint16_t;
constexpr std::size_t kKeyCount = 4096;
using Histogram = std::array<int, kKeyCount>;

Key keyOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return static_cast<Key>(((red >> 4) << 8) | ((green >> 4) << 4) | (blue >> 4));
}

// The centre of the key's bucket.
RGBAColor colorOf(Key key)
{
    const auto channel = [](int bits) { return (bits * 16 + 8) / 255.0; };
    return {channel((key >> 8) & 0xF), channel((key >> 4) & 0xF), channel(key & 0xF), 1.0};
}

double distance(const RGBAColor& a, const RGBAColor& b)
{
    return std::sqrt((a.red - b.red) * (a.red - b.red) + (a.green - b.green) * (a.green - b.green) +
                     (a.blue - b.blue) * (a.blue - b.blue));
}

// The key seen most often; none when nothing was seen. The lowest key wins a tie.
std::optional<Key> commonest(const Histogram& histogram)
{
    std::optional<Key> best;
    int bestCount = 0;
    for (std::size_t key = 0; key < kKeyCount; ++key) {
        if (histogram[key] > bestCount) {
            best = static_cast<Key>(key);
            bestCount = histogram[key];
        }
    }
    return best;
}

double linear(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace backdrop_detail

namespace BackdropSampler {

std::optional<Pixels> Pixels::make(const QImage& image, const QRectF& region)
{
    using namespace backdrop_detail;
    const QRect cut = region.toAlignedRect();
    if (image.isNull() || cut.isEmpty() || !image.rect().contains(cut)) return std::nullopt;
    const double scale = std::min(1.0, kGridSide / std::max(region.width(), region.height()));
    const int width = std::max(1, static_cast<int>(region.width() * scale));
    const int height = std::max(1, static_cast<int>(region.height() * scale));

    // Smooth scaling averages the pixels each grid pixel covers.
    const QImage grid = image.copy(cut)
                            .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (grid.isNull() || grid.width() != width || grid.height() != height) return std::nullopt;
    Pixels pixels{width, height, width * 4, {}};
    pixels.bytes.resize(static_cast<qsizetype>(pixels.bytesPerRow) * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.bytes.data() + static_cast<qsizetype>(y) * pixels.bytesPerRow,
                    grid.constScanLine(y), static_cast<std::size_t>(pixels.bytesPerRow));
    return pixels;
}

Colors colors(const QImage& image, const QRectF& box)
{
    using namespace backdrop_detail;
    const QRectF bounds(0, 0, image.width(), image.height());
    const QRectF grown = box.normalized().adjusted(-kRingWidth, -kRingWidth, kRingWidth, kRingWidth);
    const QRectF clippedRegion = grown.intersected(bounds);
    if (clippedRegion.isEmpty()) return {};
    const QRectF region = QRectF(clippedRegion.toAlignedRect());
    if (region.width() < kMinRegionSide || region.height() < kMinRegionSide) return {};
    const auto pixels = Pixels::make(image, region);
    if (!pixels) return {};

    const QRectF clippedBox = box.normalized().intersected(bounds);
    const double sx = pixels->width / region.width();
    const double sy = pixels->height / region.height();
    // The box in grid pixels, less one grid pixel on every side: what lies in it is the text's.
    const double insideLeft = (clippedBox.left() - region.left()) * sx + 1;
    const double insideTop = (clippedBox.top() - region.top()) * sy + 1;
    const double insideRight = insideLeft - 1 + clippedBox.width() * sx - 1;
    const double insideBottom = insideTop - 1 + clippedBox.height() * sy - 1;

    Histogram inside{};
    Histogram ring{};
    int insideCount = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels->bytes.constData());
    for (int y = 0; y < pixels->height; ++y) {
        const std::uint8_t* row = bytes + static_cast<std::ptrdiff_t>(y) * pixels->bytesPerRow;
        const double cy = y + 0.5;
        for (int x = 0; x < pixels->width; ++x) {
            const std::uint8_t* pixel = row + 4 * x;
            const Key key = keyOf(pixel[0], pixel[1], pixel[2]);
            const double cx = x + 0.5;
            if (cx >= insideLeft && cx < insideRight && cy >= insideTop && cy < insideBottom) {
                ++inside[key];
                ++insideCount;
            } else {
                ++ring[key];
            }
        }
    }

    const auto backdropKey = commonest(ring) ? commonest(ring) : commonest(inside);
    if (!backdropKey) return {};
    const RGBAColor backdrop = colorOf(*backdropKey);

    const int minCount = std::max(kMinTextPixels, static_cast<int>(insideCount * kMinTextShare));
    std::optional<RGBAColor> candidate;
    double farthest = 0;
    for (std::size_t key = 0; key < kKeyCount; ++key) {
        if (inside[key] < minCount || key == *backdropKey) continue;
        const RGBAColor color = colorOf(static_cast<Key>(key));
        const double d = distance(color, backdrop);
        if (d > farthest) {
            farthest = d;
            candidate = color;
        }
    }
    if (candidate && contrastRatio(*candidate, backdrop) >= kMinContrast) return {backdrop, *candidate};
    return {backdrop, luminance(backdrop) > 0.5 ? annotation::colors::black : annotation::colors::white};
}

std::vector<Colors> unified(std::vector<Colors> list, double tolerance)
{
    using namespace backdrop_detail;
    if (list.size() < 2) return list;
    std::size_t reference = 0;
    std::size_t referenceCount = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::size_t count = 0;
        for (const auto& other : list)
            count += distance(list[i].backdrop, other.backdrop) <= tolerance ? 1 : 0;
        if (count > referenceCount) {
            reference = i;
            referenceCount = count;
        }
    }
    const Colors dominant = list[reference];
    for (auto& entry : list) {
        if (distance(entry.backdrop, dominant.backdrop) <= tolerance) entry = dominant;
    }
    return list;
}

double contrastRatio(const annotation::RGBAColor& a, const annotation::RGBAColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double luminance(const annotation::RGBAColor& color)
{
    using backdrop_detail::linear;
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

} // namespace BackdropSampler

} // namespace tulvo
