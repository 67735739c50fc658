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

TEST(Contrast, RatiosAsWcagMeasuresThem)
{
    struct Case {
        QColor first;
        QColor second;
        double ratio;
    };
    const Case cases[] = {
        {Qt::black, Qt::white, 21.0},
        {Qt::white, Qt::black, 21.0},
        {colorFromHex(0x777777), colorFromHex(0x777777), 1.0},
        // The lightest grey that still reads as small text on white, and the one just past it.
        {colorFromHex(0x767676), Qt::white, 4.54},
        {colorFromHex(0x777777), Qt::white, 4.48},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(contrastRatio(c.first, c.second), c.ratio, 0.01) << c.first.name().toStdString();
    // White at 60 % laid on black is the grey a display without a compositor shows for it.
    EXPECT_EQ(describe(composited(colorFromHex(0xFFFFFF, 0.6), Qt::black)), "#999999@100");
    EXPECT_EQ(describe(composited(colorFromHex(0x123456), Qt::white)), "#123456@100");
}

TEST(Contrast, ReadableTextGivesUpNoMoreOfTheColourThanNeeded)
{
    const QColor white(Qt::white);
    const QColor ink = colorFromHex(0x0A0E19);
    // Reads already: kept.
    EXPECT_EQ(describe(readableText(colorFromHex(0x1D4ED8), ink, {white})), "#1D4ED8@100");
    // Amber on white does not: darkened just enough.
    const QColor amber = readableText(colorFromHex(0xF3B63A), ink, {white});
    EXPECT_GE(contrastRatio(amber, white), kReadableTextContrast);
    EXPECT_LT(contrastRatio(amber, white), kReadableTextContrast + 0.6);
    // Every surface counts.
    const QColor both = readableText(colorFromHex(0x2A99FE), ink, {white, colorFromHex(0xD0E8FF)});
    EXPECT_GE(contrastRatio(both, colorFromHex(0xD0E8FF)), kReadableTextContrast);
    // Nothing reads: the fallback.
    EXPECT_EQ(describe(readableText(white, white, {white})), "#FFFFFF@100");
}

TEST(PanelTheme, BarIsSeeThroughOnlyWhereComposited)
{
    for (const bool dark : {false, true}) {
        const PanelTheme theme(dark);
        EXPECT_EQ(describe(theme.barBackground(true)),
                  describe(withOpacity(theme.background(), dark ? 0.55 : 0.6)));
        // The stand-in is the background itself, shown as it is whatever lies behind it.
        EXPECT_EQ(describe(theme.barBackground(false)), describe(theme.background()));
        EXPECT_EQ(describe(composited(theme.barBackground(false), Qt::black)), describe(theme.background()));
    }
}

// Every text colour of the bar and the cards against the surface it is painted on, as shown.
TEST(PanelTheme, TextReadsOnTheSurfacesItIsPaintedOn)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const PanelTheme theme(dark);
        const QColor bar = composited(theme.barBackground(false), Qt::black);
        struct Pair {
            const char* name;
            QColor text;
            QColor surface;
        };
        const Pair pairs[] = {
            {"bar label", theme.fgPrimary(), bar},
            {"bar secondary label", theme.fgSecondary(), bar},
            {"card text", theme.fgPrimary(), theme.card()},
            {"card footer", theme.fgSecondary(), theme.card()},
            {"window text", theme.fgSecondary(), theme.background()},
        };
        for (const Pair& pair : pairs)
            EXPECT_GE(contrastRatio(pair.text, pair.surface), kReadableTextContrast) << pair.name;
    }
}

TEST(PanelTheme, AccentTextOnItsTintReadsAndKeepsTheAccentWhereItCan)
{
    for (const bool dark : {false, true}) {
        for (const AccentColor accent : kAllAccentColors) {
            SCOPED_TRACE(std::string(dark ? "dark " : "light ") + rawName(accent).toStdString());
            const PanelTheme theme(dark, accent);
            const QColor once = composited(theme.accentSoft(), theme.background());
            const QColor twice = composited(theme.accentSoft(), once);
            const QColor text = theme.accentSoftText();
            EXPECT_GE(contrastRatio(text, once), kReadableTextContrast);
            EXPECT_GE(contrastRatio(text, twice), kReadableTextContrast);
            const bool accentReads = contrastRatio(theme.accent(), once) >= kReadableTextContrast &&
                                     contrastRatio(theme.accent(), twice) >= kReadableTextContrast;
            if (accentReads)
                EXPECT_EQ(describe(text), describe(theme.accent()));
            else
                EXPECT_NE(describe(text), describe(theme.fgPrimary())) << "more than needed was given up";
        }
    }
    // The amber accent on its own tint is the case that needs it.
    const PanelTheme amber(false, AccentColor::amber);
    EXPECT_LT(contrastRatio(amber.accent(), composited(amber.accentSoft(), amber.background())), 2.0);
    EXPECT_NE(describe(amber.accentSoftText()), describe(amber.accent()));
}

} // namespace
} // namespace tulvo
