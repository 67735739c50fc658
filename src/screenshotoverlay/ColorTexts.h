#pragma once

// The texts a colour picked under the loupe is shown and copied as: "#FF8000", "rgb(255, 128, 0)"
// and "hsl(30, 100%, 50%)". Pure functions; any thread.

#include <QString>

#include <cstdint>

namespace tulvo {

// One 8-bit sRGB pixel of the frozen picture.
struct PixelColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const PixelColor&) const = default;
};

namespace ColorTexts {

// "#" and two upper-case hexadecimal digits for each of red, green and blue.
QString hex(PixelColor color);
// "rgb(r, g, b)" in decimal.
QString rgb(PixelColor color);
// "hsl(h, s%, l%)": hue in degrees, saturation and lightness in percent, each rounded to a whole
// number (halves away from zero).
QString hsl(PixelColor color);

} // namespace ColorTexts

} // namespace tulvo
