#include "core/ClipColor.h"

#include <gtest/gtest.h>

using namespace tulvo;

namespace {

struct ParseCase {
    const char16_t* text;
    std::optional<ClipColor> expected;
};

void expectParses(std::initializer_list<ParseCase> cases)
{
    for (const ParseCase& c : cases) {
        const std::optional<ClipColor> parsed = ClipColor::parse(c.text);
        const std::string label = QString::fromUtf16(c.text).toStdString();
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << label;
        if (parsed) {
            EXPECT_EQ(parsed->red(), c.expected->red()) << label;
            EXPECT_EQ(parsed->green(), c.expected->green()) << label;
            EXPECT_EQ(parsed->blue(), c.expected->blue()) << label;
            EXPECT_DOUBLE_EQ(parsed->alpha(), c.expected->alpha()) << label;
        }
    }
}

} // namespace

TEST(ClipColor, ConstructorClampsChannelsAndAlpha)
{
    const ClipColor color(-4, 300, 12, 2.5);
    EXPECT_EQ(color, ClipColor(0, 255, 12, 1.0));
    EXPECT_EQ(ClipColor(1, 2, 3, -0.5).alpha(), 0.0);
    EXPECT_EQ(ClipColor(1, 2, 3, std::nan("")).alpha(), 0.0);
    EXPECT_EQ(ClipColor(INT64_MIN, INT64_MAX, 0, 0.25), ClipColor(0, 255, 0, 0.25));
}

TEST(ClipColor, ParsesHexCodes)
{
    expectParses({
        {u"#abc", ClipColor(170, 187, 204, 1)},
        {u"  #ABCDEF80\n ", ClipColor(171, 205, 239, 128 / 255.0)},
        {u"#0080fF", ClipColor(0, 128, 255, 1)},
        {u"#abcd", std::nullopt},
        {u"#12345", std::nullopt},
        {u"#", std::nullopt},
        {u"##abc", std::nullopt},
        {u"#12345g", std::nullopt},
        {u"#\uFF41bc", std::nullopt}, // full-width digit
        {u"", std::nullopt},
        {u"red", std::nullopt},
    });
}

TEST(ClipColor, ParsesRGBNotations)
{
    expectParses({
        {u"RGB(300, -5, 12)", ClipColor(255, 0, 12, 1)},
        {u"rgb(50%, 0, 100%)", ClipColor(128, 0, 255, 1)},
        {u"rgb( 50 %, +7, -0)", ClipColor(128, 7, 0, 1)},
        {u"rgb(1,,2,3)", ClipColor(1, 2, 3, 1)},
        {u"rgba(10, 20, 30, 0.5)", ClipColor(10, 20, 30, 0.5)},
        {u"rgba(10, 20, 30, 50%)", ClipColor(10, 20, 30, 1)},
        {u"rgba(10, 20, 30, 2)", ClipColor(10, 20, 30, 1)},
        {u"rgba(10, 20, 30, 0x1p-2)", ClipColor(10, 20, 30, 0.25)}, // strtod's hexadecimal form
        {u"rgba(10, 20, 30, nan)", ClipColor(10, 20, 30, 0)},
        {u"rgba(10, 20, 30, -inf)", ClipColor(10, 20, 30, 0)},
        {u"rgb(1, 2, 3, 0.5)", ClipColor(1, 2, 3, 0.5)},
        {u"rgba(1, 2, 3)", ClipColor(1, 2, 3, 1)},
        {u"rgb(10, 20, 30) and some words", ClipColor(10, 20, 30, 1)},
        {u"rgb(99999999999999999999, 0, 0)", std::nullopt}, // beyond 64 bits
        {u"rgb(1e300%, 0, 0)", std::nullopt},               // converted channel beyond 64 bits
        {u"rgb(nan%, 0, 0)", std::nullopt},
        {u"rgb(1.5, 2, 3)", std::nullopt},
        {u"rgb(1e2, 2, 3)", std::nullopt},
        {u"rgb(1, 2)", std::nullopt},
        {u"rgb(1, 2, 3, 4, 5)", std::nullopt},
        {u"rgb(255 0 0)", std::nullopt},
        {u"rgb(1, , 2)", std::nullopt},
        {u"rgb(1, 2, 3", std::nullopt},
        {u"rgb)1, 2, 3(", std::nullopt},
        {u"rgb(12)", std::nullopt},
        {u"rgb(\uFF11, 2, 3)", std::nullopt},
    });
}

TEST(ClipColor, ParsesHSLNotations)
{
    expectParses({
        {u"hsl(120, 100%, 50%)", ClipColor(0, 255, 0, 1)},
        {u"hsl(210, 50, 40)", ClipColor(51, 102, 153, 1)},
        {u"hsl(0, 0%, 50%)", ClipColor(128, 128, 128, 1)},
        {u"hsl(360, 100%, 50%)", ClipColor(255, 0, 0, 1)},
        {u"HSL(0x78, 100%, 50%)", ClipColor(0, 255, 0, 1)},
        {u"hsl(0, 100%, 150%)", ClipColor(255, 255, 255, 1)}, // channels clamped after conversion
        {u"hsla(120, 100%, 50%, 0.5)", std::nullopt},
        {u"hsl(120deg, 100%, 50%)", std::nullopt},
        {u"hsl(0, nan, 50%)", std::nullopt},
        {u"hsl(0, 100%, 1e300)", std::nullopt},
        {u"hsl(120, 100%)", std::nullopt},
    });
}

TEST(ClipColor, RendersFormats)
{
    const std::vector<ClipColor::Format> expected{
        {u"HEX"_qs, u"#0080FF"_qs},
        {u"RGB"_qs, u"rgb(0, 128, 255)"_qs},
        {u"HSL"_qs, u"hsl(210, 100%, 50%)"_qs},
        {u"CSS VAR"_qs, u"--accent: #0080FF;"_qs},
    };
    EXPECT_EQ(ClipColor(0, 128, 255, 0.3).formats(), expected);
    EXPECT_EQ(ClipColor(255, 0, 0, 1).formats()[2].value, u"hsl(0, 100%, 50%)");
    EXPECT_EQ(ClipColor(128, 128, 128, 1).formats()[2].value, u"hsl(0, 0%, 50%)");
    EXPECT_EQ(ClipColor(255, 0, 128, 1).formats()[2].value, u"hsl(330, 100%, 50%)"); // hue wrapped by 6
    EXPECT_EQ(ClipColor(10, 11, 12, 1).hex(), u"#0A0B0C");
}

TEST(ClipColor, PrefersTheMostDescriptiveDisplayText)
{
    struct Case {
        QStringList texts;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {{u"#ff0000"_qs, u"rgb(255, 0, 0)"_qs}, u"rgb(255, 0, 0)"_qs},
        {{u"rgb(255, 0, 0)"_qs, u"hsl(0, 100%, 50%)"_qs}, u"hsl(0, 100%, 50%)"_qs},
        {{u"#FFF"_qs, u"#fff"_qs}, u"#FFF"_qs},
        {{u"hsla(1, 2%, 3%)x"_qs, u"#abc"_qs}, u"#abc"_qs},
        {{u"plain words"_qs, u"#12"_qs}, std::nullopt},
        {{}, std::nullopt},
        {{u"rgb(1,2,3)\nx"_qs}, u"rgb(1,2,3) \u21A9\uFE0E x"_qs},
        {{u"rgb(1,\n2,3)"_qs}, std::nullopt},
        {{u" \t rgb(1,  \t 2,\t3)   "_qs}, u"rgb(1, 2, 3)"_qs},
        {{u"rgb (1, 2, 3)"_qs, u"#abc"_qs}, u"#abc"_qs},
        {{u"rgb (1, 2, 3)"_qs}, u"rgb (1, 2, 3)"_qs},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClipColor::preferredDisplayText(c.texts), c.expected) << c.texts.join(u'|').toStdString();
    }
}
