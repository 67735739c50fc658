#pragma once

// A palette of at most 256 colours with a nearest-colour lookup table, and the mapping of 32-bit
// frames onto it with Floyd–Steinberg error diffusion. Immutable after construction: one quantizer is
// shared by every thread that dithers a frame, each on its own buffer.
//
// A frame buffer holds 4 bytes per pixel in the order blue, green, red, alpha, rows top to bottom
// with no gap between rows (QImage::Format_ARGB32_Premultiplied in memory on this little-endian
// platform). Colours are packed as 0x00RRGGBB.

#include <QImage>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tulvo {

class GIFColorQuantizer {
public:
    static constexpr int maxPaletteSize = 256;
    // 5 bits per channel.
    static constexpr int tableSize = 32768;

    // Entries past the first 256 are dropped. An empty palette changes no frame.
    explicit GIFColorQuantizer(std::vector<uint32_t> palette);
    // The median-cut palette of `samples` (MedianCut::palette).
    GIFColorQuantizer(std::span<const uint32_t> samples, int maxColors);

    const std::vector<uint32_t>& palette() const { return m_palette; }

    // The table cell of a colour (top 5 bits of each channel).
    static int tableIndex(int red, int green, int blue)
    {
        return (red / 8) * 1024 + (green / 8) * 32 + blue / 8;
    }
    // The palette index nearest to the centre of `cell`.
    uint8_t nearestIndex(int cell) const { return m_nearestTable[static_cast<std::size_t>(cell)]; }

    // Every pixel of `image`, or every step-th of them in row order where the image has more than
    // `maxSamples` (> 0) pixels, step = max(1, pixels / maxSamples); alpha dropped.
    static std::vector<uint32_t> samplePixels(const QImage& image, int maxSamples);

    // Maps `bgra` onto the palette in place, rows top to bottom and pixels left to right, spreading
    // each pixel's error to its neighbours; every alpha byte becomes 255. Nothing changes unless the
    // size is positive, the buffer holds width × height × 4 bytes and the palette is not empty.
    void ditherInPlace(std::span<uint8_t> bgra, int width, int height) const;
    // As ditherInPlace(), also storing each pixel's palette index in `indices` (resized to
    // width × height). Returns false, changing nothing, where ditherInPlace() would change nothing.
    bool ditherInPlace(std::span<uint8_t> bgra, int width, int height, std::vector<uint8_t>& indices) const;

    // `image` mapped onto the palette, or none with an empty palette or an unusable image.
    std::optional<QImage> quantizedImage(const QImage& image) const;

    // A frame buffer as an image of its own (copied), or none when the buffer is too short or the
    // size not positive.
    static std::optional<QImage> image(std::span<const uint8_t> bgra, int width, int height);
    // An image's pixels as a frame buffer of its own size, or none for a null image.
    static std::optional<std::vector<uint8_t>> bgraBuffer(const QImage& image);

private:
    std::vector<uint32_t> m_palette;
    std::vector<float> m_reds;
    std::vector<float> m_greens;
    std::vector<float> m_blues;
    std::array<uint8_t, tableSize> m_nearestTable{};
};

} // namespace tulvo
