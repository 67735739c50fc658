#include "ui/PanelTheme.h"

#include <gtest/gtest.h>

namespace tulvo {
namespace {

// "#RRGGBB" with the opacity in percent, so a mismatch prints readably.
std::string describe(const QColor& color)
{
    return color.name(QColor::HexRgb).toUpper().toStdString() + "@" +
           std::to_string(qRound(color.alphaF() * 100));
}

struct AccentCase {
    AccentColor accent;
    const char* accentHex;
    const char* vivid;
    int softPercent;
    const char* ink;
};

class PanelThemeAccents : public ::testing::TestWithParam<AccentCase> {};

TEST_P(PanelThemeAccents, AreTheSameInLightAndDark)
{
    const AccentCase& c = GetParam();
    for (bool dark : {false, true}) {
        const PanelTheme theme(dark, c.accent);
        EXPECT_EQ(describe(theme.accent()), std::string(c.accentHex) + "@100");
        EXPECT_EQ(describe(theme.vividAccent()), std::string(c.vivid) + "@100");
        EXPECT_EQ(describe(theme.accentSoft()),
                  std::string(c.accentHex) + "@" + std::to_string(c.softPercent));
        EXPECT_EQ(describe(theme.accentLine()), std::string(c.accentHex) + "@55");
        EXPECT_EQ(describe(theme.accentInk()), std::string(c.ink) + "@100");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PanelThemeAccents,
    ::testing::Values(AccentCase{AccentColor::graphite, "#7C8190", "#1E6DFF", 20, "#FFFFFF"},
                      AccentCase{AccentColor::amber, "#F3B63A", "#F3B63A", 20, "#3D2E00"},
                      AccentCase{AccentColor::indigo, "#7A5AE0", "#7A5AE0", 18, "#FFFFFF"},
                      AccentCase{AccentColor::blue, "#2A99FE", "#2A99FE", 18, "#FFFFFF"}));

TEST(PanelTheme, DefaultIsLightGraphite)
{
    const PanelTheme theme;
    EXPECT_FALSE(theme.isDark());
    EXPECT_EQ(theme.accentColor(), AccentColor::graphite);
    EXPECT_EQ(describe(theme.background()), "#FFFFFF@100");
    EXPECT_EQ(theme, PanelTheme(false, AccentColor::graphite));
    EXPECT_NE(theme, PanelTheme(true, AccentColor::graphite));
    EXPECT_NE(theme, PanelTheme(false, AccentColor::blue));
}

TEST(PanelTheme, HoverFillsAreTheSecondaryBackgroundInLightAndWhiteStrengthsInDark)
{
    const PanelTheme light(false);
    for (const QColor& fill : {light.rowHover(), light.searchBackground(), light.iconHover()})
        EXPECT_EQ(describe(fill), "#F3F5F6@100");
    const PanelTheme dark(true);
    EXPECT_EQ(describe(dark.rowHover()), "#FFFFFF@5");
    EXPECT_EQ(describe(dark.searchBackground()), "#FFFFFF@6");
    EXPECT_EQ(describe(dark.iconHover()), "#FFFFFF@8");
}

TEST(PanelTheme, AppearanceColours)
{
    const PanelTheme light(false), dark(true);
    const std::vector<std::tuple<const char*, QColor, QColor, const char*, const char*>> table{
        {"background", light.background(), dark.background(), "#FFFFFF@100", "#161A26@100"},
        {"backgroundSecondary", light.backgroundSecondary(), dark.backgroundSecondary(), "#F3F5F6@100",
         "#2B2F3B@100"},
        {"card", light.card(), dark.card(), "#FFFFFF@100", "#2B2F3B@100"},
        {"stroke", light.stroke(), dark.stroke(), "#E6E7E8@100", "#363B45@100"},
        {"line", light.line(), dark.line(), "#DDDDDF@100", "#464A55@100"},
        {"fgPrimary", light.fgPrimary(), dark.fgPrimary(), "#0A0E19@100", "#FFFFFF@100"},
        {"fgSecondary", light.fgSecondary(), dark.fgSecondary(), "#6C6E75@100", "#9D9FA3@100"},
        {"fgTertiary", light.fgTertiary(), dark.fgTertiary(), "#A9ABAE@100", "#60626A@100"},
        {"tooltipBackground", light.tooltipBackground(), dark.tooltipBackground(), "#FFFFFF@100",
         "#3C404B@100"},
        {"toastBackground", light.toastBackground(), dark.toastBackground(), "#232630@70", "#363A47@90"},
        {"searchHighlightBackground", light.searchHighlightBackground(), dark.searchHighlightBackground(),
         "#FFE08A@100", "#FFD45C@100"},
        {"searchHighlightForeground", light.searchHighlightForeground(), dark.searchHighlightForeground(),
         "#241A00@100", "#1D1600@100"},
    };
    for (const auto& [name, lightColor, darkColor, lightHex, darkHex] : table) {
        EXPECT_EQ(describe(lightColor), lightHex) << name;
        EXPECT_EQ(describe(darkColor), darkHex) << name;
    }
}

TEST(PanelTheme, TileGradientsByKind)
{
    const PanelTheme::Gradient textual{colorFromHex(0x5B8DEF), colorFromHex(0x3A63D6)};
    for (ClipKind kind : {ClipKind::text, ClipKind::richText, ClipKind::html, ClipKind::link})
        EXPECT_EQ(PanelTheme::tileGradient(kind), textual);
    EXPECT_EQ(PanelTheme::tileGradient(ClipKind::image),
              (PanelTheme::Gradient{colorFromHex(0xFF7EB3), colorFromHex(0xC1497F)}));
    EXPECT_EQ(PanelTheme::tileGradient(ClipKind::fileURL),
              (PanelTheme::Gradient{colorFromHex(0x43C6AC), colorFromHex(0x2A9D8F)}));
    EXPECT_EQ(PanelTheme::tileGradient(ClipKind::color),
              (PanelTheme::Gradient{colorFromHex(0xFFB84C), colorFromHex(0xFF7A45)}));
    EXPECT_EQ(PanelTheme::tileGradient(ClipKind::other),
              (PanelTheme::Gradient{colorFromHex(0x7C8190), colorFromHex(0x60626A)}));
}

TEST(PanelTheme, ResolvesTheAppearanceSetting)
{
    EXPECT_TRUE(PanelTheme::forSettings(AppearanceMode::system, AccentColor::blue, true).isDark());
    EXPECT_FALSE(PanelTheme::forSettings(AppearanceMode::light, AccentColor::blue, true).isDark());
    EXPECT_TRUE(PanelTheme::forSettings(AppearanceMode::dark, AccentColor::blue, false).isDark());
    EXPECT_EQ(PanelTheme::forSettings(AppearanceMode::dark, AccentColor::amber, false).accentColor(),
              AccentColor::amber);
}

TEST(ColorFromHex, IgnoresTheTopByte)
{
    EXPECT_EQ(colorFromHex(0xAB12345F), colorFromHex(0x12345F));
    EXPECT_EQ(describe(colorFromHex(0x12345F)), "#12345F@100");
}

TEST(ColorFromHexString, AcceptsOnlySixDigitsAfterAHash)
{
    const std::vector<std::pair<QString, std::optional<QString>>> table{
        {QStringLiteral("#ff8800"), QStringLiteral("#ff8800")},
        {QStringLiteral("  #FF8800\n"), QStringLiteral("#ff8800")},
        {QStringLiteral("#aBcDeF"), QStringLiteral("#abcdef")},
        {QStringLiteral("ff8800"), std::nullopt},
        {QStringLiteral("#FFF"), std::nullopt},
        {QStringLiteral("#FF880080"), std::nullopt},
        {QStringLiteral("#GG0000"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("#"), std::nullopt},
        // No signs or prefixes inside the six characters.
        {QStringLiteral("#+12345"), std::nullopt},
        {QStringLiteral("#-00000"), std::nullopt},
        {QStringLiteral("#0x1234"), std::nullopt},
        {QStringLiteral("# 12345"), std::nullopt},
    };
    for (const auto& [input, expected] : table) {
        const std::optional<QColor> color = colorFromHexString(input);
        ASSERT_EQ(color.has_value(), expected.has_value()) << input.toStdString();
        if (color) {
            EXPECT_EQ(color->name(), *expected) << input.toStdString();
        }
    }
}

} // namespace
} // namespace tulvo
