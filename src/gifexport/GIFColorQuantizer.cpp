#include "gifexport/GIFColorQuantizer.h"

#include "gifexport/MedianCut.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace tulvo {

namespace {

std::vector<uint32_t> limited(std::vector<uint32_t> palette)
{
    if (palette.size() > static_cast<std::size_t>(GIFColorQuantizer::maxPaletteSize))
        palette.resize(static_cast<std::size_t>(GIFColorQuantizer::maxPaletteSize));
    return palette;
}

bool usable(std::size_t bytes, int width, int height)
{
    return width > 0 && height > 0 &&
           bytes >= static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

} // namespace

GIFColorQuantizer::GIFColorQuantizer(std::vector<uint32_t> palette) : m_palette(limited(std::move(palette)))
{
    const std::size_t count = m_palette.size();
    m_reds.reserve(count);
    m_greens.reserve(count);
    m_blues.reserve(count);
    for (const uint32_t color : m_palette) {
        m_reds.push_back(static_cast<float>((color >> 16) & 0xFFu));
        m_greens.push_back(static_cast<float>((color >> 8) & 0xFFu));
        m_blues.push_back(static_cast<float>(color & 0xFFu));
    }
    if (count == 0) return;

    // The nearest entry to each cell's centre; strictly nearer only, so the lowest index wins ties.
    for (int cell = 0; cell < tableSize; ++cell) {
        const float red = static_cast<float>((cell >> 10) * 8 + 4);
        const float green = static_cast<float>(((cell >> 5) & 31) * 8 + 4);
        const float blue = static_cast<float>((cell & 31) * 8 + 4);
        float best = std::numeric_limits<float>::max();
        std::size_t bestIndex = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const float dr = red - m_reds[i];
            const float dg = green - m_greens[i];
            const float db = blue - m_blues[i];
            const float distance = dr * dr + dg * dg + db * db;
            if (distance < best) {
                best = distance;
                bestIndex = i;
            }
        }
        m_nearestTable[static_cast<std::size_t>(cell)] = static_cast<uint8_t>(bestIndex);
    }
}

GIFColorQuantizer::GIFColorQuantizer(std::span<const uint32_t> samples, int maxColors)
    : GIFColorQuantizer(MedianCut::palette(samples, maxColors))
{
}

std::vector<uint32_t> GIFColorQuantizer::samplePixels(const QImage& image, int maxSamples)
{
    const auto buffer = bgraBuffer(image);
    if (!buffer || maxSamples <= 0) return {};
    const std::size_t total =
        static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height());
    const std::size_t step = std::max<std::size_t>(1, total / static_cast<std::size_t>(maxSamples));
    std::vector<uint32_t> samples;
    samples.reserve((total + step - 1) / step);
    for (std::size_t position = 0; position < total; position += step) {
        const uint8_t* pixel = buffer->data() + position * 4;
        samples.push_back(uint32_t{pixel[2]} << 16 | uint32_t{pixel[1]} << 8 | uint32_t{pixel[0]});
    }
    return samples;
}

void GIFColorQuantizer::ditherInPlace(std::span<uint8_t> bgra, int width, int height) const
{
    std::vector<uint8_t> indices;
    ditherInPlace(bgra, width, height, indices);
}

bool GIFColorQuantizer::ditherInPlace(std::span<uint8_t> bgra, int width, int height,
                                      std::vector<uint8_t>& indices) const
{
    if (!usable(bgra.size(), width, height) || m_palette.empty()) return false;
    const auto w = static_cast<std::size_t>(width);
    indices.resize(w * static_cast<std::size_t>(height));

    // Two rows of error, one pixel of margin on each side; channel c (0 blue, 1 green, 2 red) of
    // pixel x at 3 × (x + 1) + c.
    const std::size_t rowLength = (w + 2) * 3;
    std::vector<float> current(rowLength, 0.0f);
    std::vector<float> next(rowLength, 0.0f);

    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        uint8_t* row = bgra.data() + y * w * 4;
        for (std::size_t x = 0; x < w; ++x) {
            uint8_t* pixel = row + x * 4;
            const std::size_t e = 3 * (x + 1);
            float value[3];
            for (std::size_t c = 0; c < 3; ++c) {
                const float v = static_cast<float>(pixel[c]) + current[e + c];
                value[c] = v <= 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
            }
            const int cell = tableIndex(static_cast<int>(value[2]), static_cast<int>(value[1]),
                                        static_cast<int>(value[0]));
            const uint8_t index = m_nearestTable[static_cast<std::size_t>(cell)];
            indices[y * w + x] = index;
            const float chosen[3] = {m_blues[index], m_greens[index], m_reds[index]};
            for (std::size_t c = 0; c < 3; ++c) {
                pixel[c] = static_cast<uint8_t>(chosen[c]);
                const float error = value[c] - chosen[c];
                current[e + 3 + c] += error * (7.0f / 16.0f);
                next[e - 3 + c] += error * (3.0f / 16.0f);
                next[e + c] += error * (5.0f / 16.0f);
                next[e + 3 + c] += error * (1.0f / 16.0f);
            }
            pixel[3] = 255;
        }
        std::fill(current.begin(), current.end(), 0.0f);
        std::swap(current, next);
    }
    return true;
}

std::optional<QImage> GIFColorQuantizer::quantizedImage(const QImage& source) const
{
    if (m_palette.empty()) return std::nullopt;
    auto buffer = bgraBuffer(source);
    if (!buffer) return std::nullopt;
    ditherInPlace(*buffer, source.width(), source.height());
    return image(*buffer, source.width(), source.height());
}

std::optional<QImage> GIFColorQuantizer::image(std::span<const uint8_t> bgra, int width, int height)
{
    if (!usable(bgra.size(), width, height)) return std::nullopt;
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull()) return std::nullopt;
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(result.scanLine(y), bgra.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    return result;
}

std::optional<std::vector<uint8_t>> GIFColorQuantizer::bgraBuffer(const QImage& source)
{
    if (source.isNull() || source.width() <= 0 || source.height() <= 0) return std::nullopt;
    const QImage converted = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (converted.isNull()) return std::nullopt;
    const auto rowBytes = static_cast<std::size_t>(converted.width()) * 4;
    std::vector<uint8_t> bytes(rowBytes * static_cast<std::size_t>(converted.height()));
    for (int y = 0; y < converted.height(); ++y)
        std::memcpy(bytes.data() + static_cast<std::size_t>(y) * rowBytes, converted.constScanLine(y),
                    rowBytes);
    return bytes;
}

} // namespace tulvo
