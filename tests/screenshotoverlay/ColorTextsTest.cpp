#include "screenshotoverlay/ColorTexts.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulvo::color_texts_test {

TEST(ColorTexts, APixelReadsAsHexRgbAndHsl)
{
    struct Case {
        PixelColor color;
        const char* hex;
        const char* rgb;
        const char* hsl;
    };
    const std::vector<Case> cases{
        {{255, 128, 0}, "#FF8000", "rgb(255, 128, 0)", "hsl(30, 100%, 50%)"},
        {{255, 0, 128}, "#FF0080", "rgb(255, 0, 128)", "hsl(330, 100%, 50%)"},
        {{0, 0, 0}, "#000000", "rgb(0, 0, 0)", "hsl(0, 0%, 0%)"},
        {{255, 255, 255}, "#FFFFFF", "rgb(255, 255, 255)", "hsl(0, 0%, 100%)"},
        {{0, 0, 255}, "#0000FF", "rgb(0, 0, 255)", "hsl(240, 100%, 50%)"},
        {{0, 255, 0}, "#00FF00", "rgb(0, 255, 0)", "hsl(120, 100%, 50%)"},
        {{128, 128, 128}, "#808080", "rgb(128, 128, 128)", "hsl(0, 0%, 50%)"},
        // Lightness below one half: saturation over max + min.
        {{51, 102, 153}, "#336699", "rgb(51, 102, 153)", "hsl(210, 50%, 40%)"},
        // Lightness above one half: saturation over 2 - max - min.
        {{204, 230, 255}, "#CCE6FF", "rgb(204, 230, 255)", "hsl(209, 100%, 90%)"},
        // Hexadecimal letters are always upper case.
        {{10, 171, 205}, "#0AABCD", "rgb(10, 171, 205)", "hsl(190, 91%, 42%)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorTexts::hex(c.color), QString::fromLatin1(c.hex));
        EXPECT_EQ(ColorTexts::rgb(c.color), QString::fromLatin1(c.rgb));
        EXPECT_EQ(ColorTexts::hsl(c.color), QString::fromLatin1(c.hsl)) << c.hex;
    }
}

} // namespace tulvo::color_texts_test
