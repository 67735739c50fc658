#include "pin/PinnedColorParser.h"
#include "pin/PinnedColorModel.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace tulvo {

namespace pinned_color_parser_test {

struct ParseCase {
    const char* name;
    const char* text;
    // The colours read, as PinnedColorModel::text gives them in `format`; empty: the text is refused.
    const char* colors;
    PinnedColorFormat format = PinnedColorFormat::hex;
};

const ParseCase kParseCases[] = {
    {"shortHexUpper", "#FFF", "#FFFFFF"},
    {"shortHexLower", "#fff", "#FFFFFF"},
    {"shortHexWithAlpha", "#f808", "#FF880088"},
    {"shortAllDecimalIsANumber", "#123", ""},
    {"fourDecimalDigitsIsAYear", "#2024", ""},
    {"shortBlackIsRefusedToo", "#000", ""},
    {"shortWithALetter", "#12a", "#1122AA"},
    {"longBlackIsAColour", "#000000", "#000000"},
    {"eightDigitsCarryAlpha", "#FFFFFF80", "#FFFFFF80"},
    {"fiveDigits", "#fffff", ""},
    {"bareHash", "#", ""},
    {"labelledColourIsNamed", "primary: #f80", "primary: #FF8800"},
    {"labelWithEquals", "accent = #0af", "accent: #00AAFF"},
    {"quotedLabel", "\"brand\": \"#0af\"", "brand: #00AAFF"},
    {"customPropertyLosesItsDashes", "  --brand-blue: #3366ff;", "brand-blue: #3366FF"},
    {"labelWithSpacesAndDots", "ui.text 2: #abc", "ui.text 2: #AABBCC"},
    {"severalColoursDropTheLabel", "a = #fff, #0af", "#FFFFFF\n#00AAFF"},
    {"semicolonIsASeparator", "color: rgb(0, 0, 0);", "color: #000000"},
    {"emptyLabel", ": #fff", ""},
    {"badLabelCharacter", "a/b: #fff", ""},
    {"labelOfFortyCharacters", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa: #fff",
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa: #FFFFFF"},
    {"labelOfFortyOneCharacters", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa: #fff", ""},
    {"colonAfterTheHexIsNoLabel", "#fff: primary", ""},
    {"labelWithoutColour", "primary:", ""},
    {"spaceSeparated", "#fff #0af", "#FFFFFF\n#00AAFF"},
    {"commaSeparated", "#fff,#0af", "#FFFFFF\n#00AAFF"},
    {"hexRightAfterHex", "#fff#0af", ""},
    {"oneRefusedColourRefusesAll", "#fff #000", ""},
    {"functionThenHexNeedNoSeparator", "rgb(0,0,0)#fff", "#000000\n#FFFFFF"},
    {"hexWithoutHash", "fff", ""},
    {"anyOtherWord", "#fff red", ""},
    {"letterBeyondF", "#ffg", ""},
    {"fullWidthDigits", "#\uFF46\uFF46\uFF46\uFF10\uFF10\uFF10", ""},
    {"spaceBeforeTheParenthesis", "rgb (0,0,0)", ""},
    {"twoArguments", "rgb(1,2)", ""},
    {"fiveArguments", "rgb(1,2,3,4,5)", ""},
    {"unclosedFunction", "rgb(1,2,3", ""},
    {"saturationWithoutPercent", "hsl(120, 50, 50%)", ""},
    {"percentRgbUpperCase", "RGB(100%, 0%, 0%)", "#FF0000"},
    {"slashAlphaPercent", "rgba(255 0 0 / 50%)", "#FF000080"},
    {"rgbTakesAnAlphaToo", "rgb(255,0,0,0.5)", "#FF000080"},
    {"outOfRangeIsClamped", "rgb(300, -5, 0)", "#FF0000"},
    {"exponentAndLeadingPoint", "rgb(2.55e2, .0, 0)", "#FF0000"},
    {"notANumber", "rgb(a, 0, 0)", ""},
    {"trailingJunkInANumber", "rgb(255px, 0, 0)", ""},
    {"hueInDegrees", "hsl(120deg 50% 50%)", "hsl(120, 50%, 50%)", PinnedColorFormat::hsl},
    {"hueAsPercentIsRefused", "hsl(50%, 50%, 50%)", ""},
    {"hueWrapsAround", "hsl(-240, 100%, 50%)", "#00FF00"},
    {"hslaWithLeadingPointAlpha", "hsla(210, 60%, 40%, .8)", "hsla(210, 60%, 40%, 0.8)",
     PinnedColorFormat::hsl},
    {"argumentsKeepTheirCase", "HSL(120DEG, 100%, 50%)", "#00FF00"},
    {"linesOfAnyBreak", "#f00\r\n\n#0f0\u2028#00f\u0085#fff", "#FF0000\n#00FF00\n#0000FF\n#FFFFFF"},
    {"blankLinesAreSkipped", "  \n\t#f00\n \n", "#FF0000"},
    {"nothingAtAll", "", ""},
    {"onlyWhiteSpace", " \n\t ", ""},
};

class PinnedColorParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(PinnedColorParseTest, readsAllOrNothing)
{
    const ParseCase& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    const auto payload = PinnedColorParser::payload(text);
    const QString expected = QString::fromUtf8(c.colors);
    if (expected.isEmpty()) {
        EXPECT_TRUE(PinnedColorParser::parse(text).empty());
        EXPECT_EQ(payload, std::nullopt);
        return;
    }
    ASSERT_TRUE(payload);
    EXPECT_EQ(PinnedColorModel::text(*payload, c.format), expected);
    EXPECT_EQ(payload->colors, PinnedColorParser::parse(text));
}

INSTANTIATE_TEST_SUITE_P(Cases, PinnedColorParseTest, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PinnedColorParserTest, readsExactComponents)
{
    const auto colors = PinnedColorParser::parse(QStringLiteral("#FFFFFF80 hsla(210, 60%, 40%, .8)"));
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_EQ(colors[0], (PinnedColor{1, 1, 1, 128.0 / 255.0, std::nullopt}));
    EXPECT_DOUBLE_EQ(colors[1].alpha, 0.8);
    EXPECT_EQ(PinnedColorParser::parse(QStringLiteral("rgba(255 0 0 / 50%)")),
              PinnedColorParser::parse(QStringLiteral("rgb(255,0,0,0.5)")));
    EXPECT_DOUBLE_EQ(PinnedColorParser::parse(QStringLiteral("rgb(255,0,0,0.5)")).front().alpha, 0.5);
}

TEST(PinnedColorParserTest, takesUpToTwentyFourColoursAndRefusesMoreWithoutTruncating)
{
    const auto hex = [](int i) {
        return QStringLiteral("#%1").arg(0x101010 * (i % 15 + 1), 6, 16, QLatin1Char('0'));
    };
    // Labelled lines of one colour, then one line of several.
    QStringList labelled;
    QStringList bare;
    for (int i = 0; i < 12; ++i)
        labelled.append(QStringLiteral("c%1: ").arg(i) + hex(i));
    for (int i = 12; i < PinnedColorParser::maxColors; ++i)
        bare.append(hex(i));
    const QString twentyFour = labelled.join(u'\n') + u'\n' + bare.join(u' ');
    const std::vector<PinnedColor> read = PinnedColorParser::parse(twentyFour);
    ASSERT_EQ(read.size(), 24u);
    EXPECT_EQ(read[0].name, QStringLiteral("c0"));
    EXPECT_EQ(read[23].name, std::nullopt);

    EXPECT_TRUE(PinnedColorParser::parse(twentyFour + QStringLiteral("\n#0af")).empty());
    EXPECT_TRUE(PinnedColorParser::parse(twentyFour + QStringLiteral(" #0af")).empty());
}

} // namespace pinned_color_parser_test

} // namespace tulvo
