#include "annotation/GaussianBlur.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace tulvo::annotation {

namespace {

// Rows are split among threads only when there is enough work to pay for starting them.
constexpr qsizetype kPixelsPerThread = 1 << 18;
constexpr unsigned kMostThreads = 8;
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

// One box pass over a whole padded line of `channels` interleaved values. Indices past the ends are
// held at the ends; the error that makes near the ends stays inside the padding, which is as wide
// as all passes reach together.
void boxPass(const float* source, float* target, int length, int channels, int radius)
{
    const double scale = 1.0 / (2 * radius + 1);
    for (int c = 0; c < channels; ++c) {
        auto at = [&](int index) { return source[std::clamp(index, 0, length - 1) * channels + c]; };
        double sum = 0;
        for (int k = -radius; k <= radius; ++k)
            sum += at(k);
        for (int i = 0; i < length; ++i) {
            target[i * channels + c] = static_cast<float>(sum * scale);
            sum += at(i + radius + 1) - at(i - radius);
        }
    }
}

std::uint8_t toByte(float value)
{
    return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
}

// The pixel rows of an image, taken once: a QImage's own row accessors count detaches, which
// threads must not do at the same time.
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

// Filters rows [first, last) along x, in place. Every byte of a pixel is filtered the same way, so
// the byte order of the pixel format does not matter.
void filterRowRange(const Rows& rows, int first, int last, int channels, const Plan& plan, BlurEdges edges)
{
    const int width = rows.width;
    const int reach = plan.reach;
    const int length = width + 2 * reach;
    std::vector<float> line(static_cast<size_t>(length * channels));
    std::vector<float> spare(line.size());
    for (int y = first; y < last; ++y) {
        std::uint8_t* row = rows.row(y);
        for (int i = 0; i < length; ++i) {
            const int x = i - reach;
            for (int c = 0; c < channels; ++c) {
                float value = 0;
                if (x >= 0 && x < width) {
                    value = row[x * channels + c];
                } else if (edges == BlurEdges::Clamp) {
                    value = row[std::clamp(x, 0, width - 1) * channels + c];
                }
                line[static_cast<size_t>(i * channels + c)] = value;
            }
        }
        if (!plan.kernel.empty()) {
            const int radius = reach;
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < channels; ++c) {
                    float sum = 0;
                    for (int k = 0; k <= 2 * radius; ++k) {
                        sum += plan.kernel[static_cast<size_t>(k)] *
                               line[static_cast<size_t>((x + k) * channels + c)];
                    }
                    row[x * channels + c] = toByte(sum);
                }
            }
            continue;
        }
        float* source = line.data();
        float* target = spare.data();
        for (const int radius : plan.boxRadii) {
            boxPass(source, target, length, channels, radius);
            std::swap(source, target);
        }
        for (int x = 0; x < width * channels; ++x)
            row[x] = toByte(source[reach * channels + x]);
    }
}

void filterRows(QImage& image, int channels, const Plan& plan, BlurEdges edges)
{
    const Rows rows(image);
    const int height = rows.height;
    const qsizetype pixels = qsizetype(rows.width) * height;
    const unsigned available = std::max(1u, std::thread::hardware_concurrency());
    const auto threads = static_cast<int>(
        std::clamp<qsizetype>(pixels / kPixelsPerThread, 1, std::min(available, kMostThreads)));
    if (threads == 1) {
        filterRowRange(rows, 0, height, channels, plan, edges);
        return;
    }
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        const int first = height * t / threads;
        const int last = height * (t + 1) / threads;
        workers.emplace_back([&rows, first, last, channels, &plan, edges] {
            filterRowRange(rows, first, last, channels, plan, edges);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
}

template <typename Pixel> QImage transposed(const QImage& image)
{
    QImage result(image.height(), image.width(), image.format());
    if (result.isNull()) return result;
    const Rows target(result);
    constexpr int kTile = 32;
    for (int y0 = 0; y0 < image.height(); y0 += kTile) {
        for (int x0 = 0; x0 < image.width(); x0 += kTile) {
            const int yEnd = std::min(y0 + kTile, image.height());
            const int xEnd = std::min(x0 + kTile, image.width());
            for (int y = y0; y < yEnd; ++y) {
                const auto* source = reinterpret_cast<const Pixel*>(image.constScanLine(y));
                for (int x = x0; x < xEnd; ++x)
                    reinterpret_cast<Pixel*>(target.row(x))[y] = source[x];
            }
        }
    }
    return result;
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
    const int channels = alphaOnly ? 1 : 4;
    filterRows(result, channels, plan, edges);
    QImage columns = alphaOnly ? transposed<std::uint8_t>(result) : transposed<std::uint32_t>(result);
    if (columns.isNull()) return {};
    filterRows(columns, channels, plan, edges);
    return alphaOnly ? transposed<std::uint8_t>(columns) : transposed<std::uint32_t>(columns);
}

} // namespace tulvo::annotation
