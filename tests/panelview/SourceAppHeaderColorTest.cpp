#include "panelview/SourceAppHeaderColor.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulvo::SourceAppHeaderColor {
namespace {

using Pixels = std::vector<std::uint8_t>;

Pixels transparent()
{
    return Pixels(kSide * kSide * 4, 0);
}

void setPixel(Pixels& pixels, int index, int r, int g, int b, int a = 255)
{
    const auto at = static_cast<std::size_t>(index) * 4;
    // Premultiplied, as the bitmap stores them.
    pixels[at] = static_cast<std::uint8_t>(r * a / 255);
    pixels[at + 1] = static_cast<std::uint8_t>(g * a / 255);
    pixels[at + 2] = static_cast<std::uint8_t>(b * a / 255);
    pixels[at + 3] = static_cast<std::uint8_t>(a);
}

Pixels filled(int r, int g, int b, int a = 255)
{
    Pixels pixels = transparent();
    for (int i = 0; i < kSide * kSide; ++i)
        setPixel(pixels, i, r, g, b, a);
    return pixels;
}

void expectHsb(const std::optional<QColor>& colour, double hue, double saturation, double brightness)
{
    ASSERT_TRUE(colour.has_value());
    EXPECT_NEAR(colour->hsvHueF(), hue, 0.01);
    EXPECT_NEAR(colour->hsvSaturationF(), saturation, 0.005);
    EXPECT_NEAR(colour->valueF(), brightness, 0.005);
    EXPECT_EQ(colour->alphaF(), 1);
}

TEST(SourceAppHeaderColor, IconsWithoutEnoughColourGiveNone)
{
    EXPECT_EQ(dominantColor(transparent()), std::nullopt);
    EXPECT_EQ(dominantColor(filled(128, 128, 128)), std::nullopt);
    EXPECT_EQ(dominantColor(filled(255, 255, 255)), std::nullopt);
    EXPECT_EQ(dominantColor(filled(0, 0, 0)), std::nullopt);
    // Half transparent is not opaque enough (alpha 0.5 exactly is skipped).
    EXPECT_EQ(dominantColor(filled(255, 0, 0, 127)), std::nullopt);
    // Dark red: brightness 0.2 is skipped.
    EXPECT_EQ(dominantColor(filled(51, 0, 0)), std::nullopt);
    EXPECT_EQ(dominantColor(Pixels(10, 255)), std::nullopt);
}

TEST(SourceAppHeaderColor, TotalWeightMustExceedOneAndAHalf)
{
    Pixels one = transparent();
    setPixel(one, 5, 255, 0, 0);
    EXPECT_EQ(dominantColor(one), std::nullopt);
    Pixels two = one;
    setPixel(two, 200, 255, 0, 0);
    expectHsb(dominantColor(two), 0, 0.85, 0.88);
}

TEST(SourceAppHeaderColor, MeanIsPulledIntoTheBand)
{
    // Pale blue: saturation 0.3 rises to 0.55.
    expectHsb(dominantColor(filled(179, 179, 255)), 240.0 / 360, 0.55, 0.88);
    // Dark green: brightness 0.4 rises to 0.72.
    expectHsb(dominantColor(filled(0, 102, 0)), 120.0 / 360, 0.85, 0.72);
    // Already in the band: kept.
    const auto mid = dominantColor(filled(204, 102, 41));
    ASSERT_TRUE(mid);
    EXPECT_NEAR(mid->hsvSaturationF(), 0.8, 0.01);
    EXPECT_NEAR(mid->valueF(), 0.8, 0.01);
}

TEST(SourceAppHeaderColor, SaturatedPixelsWeighMore)
{
    Pixels mixed = transparent();
    for (int i = 0; i < 128; ++i)
        setPixel(mixed, i, 255, 0, 0); // s = 1, weight 1
    for (int i = 128; i < 256; ++i)
        setPixel(mixed, i, 100, 100, 255); // s ≈ 0.61, weight ≈ 0.37
    const auto colour = dominantColor(mixed);
    ASSERT_TRUE(colour);
    EXPECT_GT(colour->redF(), colour->blueF());
}

TEST(SourceAppHeaderColor, ImageIsShrunkTo16)
{
    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(QColor(0, 0, 255));
    expectHsb(dominantColor(icon), 240.0 / 360, 0.85, 0.88);
    EXPECT_EQ(dominantColor(QImage()), std::nullopt);
}

TEST(SourceAppHeaderColor, CachedPerApplicationKey)
{
    int asked = 0;
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const IconSource icons = [&](const SourceApp&) -> std::optional<QImage> {
        ++asked;
        return red;
    };
    const SourceApp first{QStringLiteral("test.cache.One"), QStringLiteral("One")};
    const SourceApp sameID{QStringLiteral("test.cache.One"), QStringLiteral("Other name")};
    ASSERT_TRUE(color(first, icons));
    EXPECT_EQ(color(sameID, icons), color(first, icons));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(appKey(SourceApp{std::nullopt, QStringLiteral("Named")}), QStringLiteral("Named"));
    EXPECT_EQ(appKey(SourceApp{}), QString());

    // No icon at first: no colour for the rest of the process, even once an icon exists.
    const SourceApp late{QStringLiteral("test.cache.Late"), std::nullopt};
    const IconSource none = [&](const SourceApp&) -> std::optional<QImage> {
        ++asked;
        return std::nullopt;
    };
    EXPECT_EQ(color(late, none), std::nullopt);
    EXPECT_EQ(color(late, icons), std::nullopt);
    EXPECT_EQ(asked, 2);
}

} // namespace
} // namespace tulvo::SourceAppHeaderColor
