#include "pin/PinnedColorModel.h"
#include "pincolor/PinnedColorStickerMetrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tulvo {

namespace pinned_color_model_test {

using Model = PinnedColorModel::HSL;

struct FormCase {
    const char* name;
    PinnedColor color;
    const char* hex;
    const char* rgb;
    const char* hsl;
};

const FormCase kFormCases[] = {
    {"red", PinnedColorModel::make(1, 0, 0), "#FF0000", "rgb(255, 0, 0)", "hsl(0, 100%, 50%)"},
    {"redAtHalfAlpha", PinnedColorModel::make(1, 0, 0, 0.5), "#FF000080", "rgba(255, 0, 0, 0.5)",
     "hsla(0, 100%, 50%, 0.5)"},
    // 0.999 x 255 rounds to 255: no alpha anywhere.
    {"alphaRoundingToOpaque", PinnedColorModel::make(0, 0, 1, 0.999), "#0000FF", "rgb(0, 0, 255)",
     "hsl(240, 100%, 50%)"},
    // 0.998 x 255 rounds to 254: the hex keeps the alpha pair while the decimals round to 1.
    {"alphaJustBelowOpaque", PinnedColorModel::make(0, 0, 1, 0.998), "#0000FFFE", "rgba(0, 0, 255, 1)",
     "hsla(240, 100%, 50%, 1)"},
    {"quarterAlphaTwoDecimals", PinnedColorModel::make(0, 1, 0, 0.25), "#00FF0040", "rgba(0, 255, 0, 0.25)",
     "hsla(120, 100%, 50%, 0.25)"},
    {"thirdAlphaRoundedToTwoDecimals", PinnedColorModel::make(0, 1, 0, 0.333), "#00FF0055",
     "rgba(0, 255, 0, 0.33)", "hsla(120, 100%, 50%, 0.33)"},
    {"transparentAlphaIsZero", PinnedColorModel::make(1, 1, 1, 0), "#FFFFFF00", "rgba(255, 255, 255, 0)",
     "hsla(0, 0%, 100%, 0)"},
    {"greyHasNoHueNorSaturation", PinnedColorModel::make(0.5, 0.5, 0.5), "#808080", "rgb(128, 128, 128)",
     "hsl(0, 0%, 50%)"},
    // Red is the largest but green is below blue: the hue sector wraps below zero.
    {"magentaRedWrapsTheHue", PinnedColorModel::make(1, 0, 0.5), "#FF0080", "rgb(255, 0, 128)",
     "hsl(330, 100%, 50%)"},
    {"blueMaximum", PinnedColorModel::make(0.2, 0.4, 1), "#3366FF", "rgb(51, 102, 255)",
     "hsl(225, 100%, 60%)"},
    // A hue just below 360 prints as 360 once rounded.
    {"hueRoundsTo360", PinnedColorModel::make(1, 0, 0.001), "#FF0000", "rgb(255, 0, 0)",
     "hsl(360, 100%, 50%)"},
};

class PinnedColorFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(PinnedColorFormTest, printsEveryForm)
{
    const FormCase& c = GetParam();
    EXPECT_EQ(c.color.hex(), QString::fromUtf8(c.hex));
    EXPECT_EQ(PinnedColorModel::rgb(c.color), QString::fromUtf8(c.rgb));
    EXPECT_EQ(PinnedColorModel::hsl(c.color), QString::fromUtf8(c.hsl));
    EXPECT_EQ(PinnedColorModel::string(c.color, PinnedColorFormat::hex), QString::fromUtf8(c.hex));
    EXPECT_EQ(PinnedColorModel::string(c.color, PinnedColorFormat::rgb), QString::fromUtf8(c.rgb));
    EXPECT_EQ(PinnedColorModel::string(c.color, PinnedColorFormat::hsl), QString::fromUtf8(c.hsl));
}

INSTANTIATE_TEST_SUITE_P(Cases, PinnedColorFormTest, ::testing::ValuesIn(kFormCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PinnedColorModelTest, everyMadeColourKeepsItsComponentsWithinRangeAndItsNameTrimmed)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const PinnedColor color = PinnedColorModel::make(2, -1, nan, infinity, QStringLiteral("  "));
    EXPECT_EQ(color, (PinnedColor{1, 0, 0, 0, std::nullopt}));

    EXPECT_EQ(PinnedColorModel::make(0.2, 0.4, 0.6, 1, QStringLiteral("\t brand\u00A0")).name,
              QStringLiteral("brand"));
    // Only horizontal space is trimmed.
    EXPECT_EQ(PinnedColorModel::make(0, 0, 0, 1, QStringLiteral("a\n")).name, QStringLiteral("a\n"));

    const PinnedColor named = PinnedColorModel::named(color, QStringLiteral(" accent "));
    EXPECT_EQ(named.name, QStringLiteral("accent"));
    EXPECT_EQ(PinnedColorModel::named(named, std::nullopt).name, std::nullopt);
    EXPECT_EQ(PinnedColorModel::named(named, QString()).name, std::nullopt);
}

TEST(PinnedColorModelTest, convertsQtColoursToSRGBAndBack)
{
    EXPECT_EQ(PinnedColorModel::fromQColor(QColor()), std::nullopt);
    const auto fromHsv = PinnedColorModel::fromQColor(QColor::fromHsvF(0, 1, 1, 0.5f), QStringLiteral("x"));
    ASSERT_TRUE(fromHsv);
    EXPECT_EQ(fromHsv->hex(), QStringLiteral("#FF000080"));
    EXPECT_EQ(fromHsv->name, QStringLiteral("x"));
    EXPECT_EQ(PinnedColorModel::toQColor(PinnedColorModel::make(0.2, 0.4, 1, 0.5)),
              QColor::fromRgbF(0.2f, 0.4f, 1.0f, 0.5f));
}

TEST(PinnedColorModelTest, hslComponentsOfAGreyHaveNoHue)
{
    EXPECT_EQ(PinnedColorModel::hslComponents(PinnedColorModel::make(0.3, 0.3, 0.3)), (Model{0, 0, 0.3}));
    const Model teal = PinnedColorModel::hslComponents(PinnedColorModel::make(0, 0.5, 0.5));
    EXPECT_DOUBLE_EQ(teal.hue, 180);
    EXPECT_DOUBLE_EQ(teal.saturation, 1);
    EXPECT_DOUBLE_EQ(teal.lightness, 0.25);
}

struct LabelCase {
    const char* name;
    PinnedColor color;
    bool dark;
};

const LabelCase kLabelCases[] = {
    {"white", PinnedColorModel::make(1, 1, 1), true},
    {"yellow", PinnedColorModel::make(1, 1, 0), true},
    {"black", PinnedColorModel::make(0, 0, 0), false},
    {"navy", PinnedColorModel::make(0, 0, 0.5), false},
    {"pureRedIsBelowTheThreshold", PinnedColorModel::make(1, 0, 0), false},
    // Over white, a clear colour is white.
    {"transparentBlackShowsWhite", PinnedColorModel::make(0, 0, 0, 0), true},
    {"faintBlackIsLight", PinnedColorModel::make(0, 0, 0, 0.2), true},
};

class PinnedColorLabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(PinnedColorLabelTest, choosesTheLabelThatReads)
{
    EXPECT_EQ(PinnedColorModel::prefersDarkLabel(GetParam().color), GetParam().dark);
}

INSTANTIATE_TEST_SUITE_P(Cases, PinnedColorLabelTest, ::testing::ValuesIn(kLabelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PinnedColorModelTest, luminanceUsesTheLowLinearThresholdAndIgnoresAlpha)
{
    EXPECT_NEAR(PinnedColorModel::luminance(PinnedColorModel::make(1, 1, 1, 0)), 1, 1e-12);
    EXPECT_DOUBLE_EQ(PinnedColorModel::luminance(PinnedColorModel::make(0, 1, 0)), 0.7152);
    // 0.04 lies between the two usual thresholds (0.03928 and 0.04045): here it is on the curve.
    const double c = 0.04;
    EXPECT_NEAR(PinnedColorModel::luminance(PinnedColorModel::make(c, c, c)),
                std::pow((c + 0.055) / 1.055, 2.4), 1e-12);
}

TEST(PinnedColorModelTest, equalColoursHashAlikeNegativeZeroIncluded)
{
    const PinnedColor zero{0, 0.5, 0.5, 1, std::nullopt};
    const PinnedColor negativeZero{-0.0, 0.5, 0.5, 1, std::nullopt};
    ASSERT_EQ(zero, negativeZero);
    EXPECT_EQ(qHash(zero, 7), qHash(negativeZero, 7));
    EXPECT_NE(zero, PinnedColorModel::named(zero, QStringLiteral("a")));
}

TEST(PinnedColorModelTest, formatsAreKnownByTheirRawNamesOnly)
{
    EXPECT_EQ(rawName(PinnedColorFormat::rgb), QStringLiteral("rgb"));
    EXPECT_EQ(fromRaw<PinnedColorFormat>(u"hsl"), PinnedColorFormat::hsl);
    EXPECT_EQ(fromRaw<PinnedColorFormat>(u"HEX"), std::nullopt);
}

TEST(PinnedColorModelTest, aPayloadIsOneLinePerColourNamedOnesLabelled)
{
    const PinnedColorPayload payload{{PinnedColorModel::make(1, 0, 0, 1, QStringLiteral("primary")),
                                      PinnedColorModel::make(0, 0, 1, 0.5)}};
    EXPECT_EQ(PinnedColorModel::text(payload, PinnedColorFormat::hex),
              QStringLiteral("primary: #FF0000\n#0000FF80"));
    EXPECT_EQ(PinnedColorModel::text(payload, PinnedColorFormat::rgb),
              QStringLiteral("primary: rgb(255, 0, 0)\nrgba(0, 0, 255, 0.5)"));
    EXPECT_EQ(PinnedColorModel::text(payload, PinnedColorFormat::hex),
              PinnedContentPayload::colorsText(payload))
        << "copying the whole pin writes the hex text";
    EXPECT_EQ(PinnedColorModel::text(PinnedColorPayload{}, PinnedColorFormat::hsl), QString());
}

struct GridCase {
    int count;
    PinnedColorStickerMetrics::Grid grid;
    QSizeF initialSize;
};

const GridCase kGridCases[] = {
    {-3, {1, 1}, {220, 180}}, {0, {1, 1}, {220, 180}},  {1, {1, 1}, {220, 180}},
    {2, {2, 1}, {208, 148}},  {6, {6, 1}, {624, 148}},  {7, {6, 2}, {624, 296}},
    {12, {6, 2}, {624, 296}}, {13, {6, 3}, {624, 444}}, {24, {6, 4}, {624, 592}},
};

class PinnedColorGridTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(PinnedColorGridTest, laysOutAtMostSixARow)
{
    const GridCase& c = GetParam();
    EXPECT_EQ(PinnedColorStickerMetrics::grid(c.count), c.grid);
    EXPECT_EQ(PinnedColorStickerMetrics::initialSize(c.count), c.initialSize);
}

INSTANTIATE_TEST_SUITE_P(Cases, PinnedColorGridTest, ::testing::ValuesIn(kGridCases), [](const auto& info) {
    const int count = info.param.count;
    return (count < 0 ? "countMinus" : "count") + std::to_string(std::abs(count));
});

struct IndexCase {
    const char* name;
    QPointF point; // y up from the bottom edge
    QSizeF size;
    int count;
    std::optional<int> index;
};

const IndexCase kIndexCases[] = {
    {"topLeftSwatch", {50, 190}, {600, 200}, 7, 0},
    {"secondRowFirstSwatch", {50, 10}, {600, 200}, 7, 6},
    {"emptyCellOfTheLastRow", {150, 10}, {600, 200}, 7, std::nullopt},
    {"lastCellOfTheTopRow", {599, 199}, {600, 200}, 7, 5},
    {"rightOfTheGrid", {600, 150}, {600, 200}, 7, std::nullopt},
    {"belowTheGrid", {50, -1}, {600, 200}, 7, std::nullopt},
    {"singleColour", {110, 90}, {220, 180}, 1, 0},
    {"noColours", {10, 10}, {220, 180}, 0, std::nullopt},
    {"emptySize", {0, 0}, {0, 180}, 3, std::nullopt},
    {"notANumber", {std::numeric_limits<double>::quiet_NaN(), 10}, {600, 200}, 7, std::nullopt},
};

class PinnedColorIndexTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(PinnedColorIndexTest, findsTheSwatchUnderThePoint)
{
    const IndexCase& c = GetParam();
    EXPECT_EQ(PinnedColorStickerMetrics::index(c.point, c.size, c.count), c.index);
}

INSTANTIATE_TEST_SUITE_P(Cases, PinnedColorIndexTest, ::testing::ValuesIn(kIndexCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace pinned_color_model_test

} // namespace tulvo
