#pragma once

// Seeded gray patches and frames for the matching tests: textured content whose rows and columns
// differ from one another, so that only the true displacement matches.

#include "scrollstitch/ScrollImage.h"
#include "scrollstitch/ScrollPatch.h"

#include <cstdint>
#include <functional>
#include <random>

namespace scrolltest {

// A patch whose pixels are gray levels 0..255 drawn from `seed`.
inline tulvo::ScrollPatch randomPatch(std::int64_t width, std::int64_t height, std::uint32_t seed)
{
    std::mt19937 random(seed);
    tulvo::ScrollPatch patch{width, height, std::vector<float>(static_cast<std::size_t>(width * height))};
    for (float& value : patch.pixels)
        value = static_cast<float>(random() % 256);
    return patch;
}

// Rows first ..< first + count of `source`.
inline tulvo::ScrollPatch rowsOf(const tulvo::ScrollPatch& source, std::int64_t first, std::int64_t count)
{
    tulvo::ScrollPatch patch{source.width, count, {}};
    patch.pixels.assign(source.row(first), source.row(first) + source.width * count);
    return patch;
}

// A patch whose value at (x, y) is f(x, y).
inline tulvo::ScrollPatch patchOf(std::int64_t width, std::int64_t height,
                                  const std::function<float(std::int64_t, std::int64_t)>& f)
{
    tulvo::ScrollPatch patch{width, height, std::vector<float>(static_cast<std::size_t>(width * height))};
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x)
            patch.pixels[static_cast<std::size_t>(y * width + x)] = f(x, y);
    return patch;
}

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

// An opaque image whose pixel (x, y) is colour(x, y), in the given byte order, rows padded by
// `padding` bytes.
inline tulvo::ScrollImage imageOf(std::int64_t width, std::int64_t height, tulvo::ScrollPixelOrder order,
                                  const std::function<Rgb(std::int64_t, std::int64_t)>& colour,
                                  std::int64_t padding = 0)
{
    tulvo::ScrollImage image;
    image.width = width;
    image.height = height;
    image.bytesPerRow = 4 * width + padding;
    image.order = order;
    image.bytes.assign(static_cast<std::size_t>(image.bytesPerRow * height), 0xEE);
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x) {
            const Rgb c = colour(x, y);
            std::uint8_t* p = image.row(y) + 4 * x;
            const bool bgra = order == tulvo::ScrollPixelOrder::bgra;
            p[0] = bgra ? c.b : c.r;
            p[1] = c.g;
            p[2] = bgra ? c.r : c.b;
            p[3] = 255;
        }
    return image;
}

// A colour image with seeded random channels.
inline tulvo::ScrollImage randomImage(std::int64_t width, std::int64_t height, tulvo::ScrollPixelOrder order,
                                      std::uint32_t seed, std::int64_t padding = 0)
{
    std::mt19937 random(seed);
    std::vector<Rgb> colours(static_cast<std::size_t>(width * height));
    for (Rgb& c : colours)
        c = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
             static_cast<std::uint8_t>(random())};
    return imageOf(
        width, height, order, [&](std::int64_t x, std::int64_t y) { return colours[y * width + x]; },
        padding);
}

} // namespace scrolltest
