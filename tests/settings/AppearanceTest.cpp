#include "settings/Appearance.h"
#include "settings/SettingsChoices.h"

#include "fakes/ShippedLocalization.h"

#include <gtest/gtest.h>

namespace tulvo::testing {

namespace appearance_test {

// Every case's raw name reads back as that case, and the names are those given.
template <typename E, std::size_t N>
void expectRawNames(const std::array<E, N>& cases, const QStringList& names)
{
    ASSERT_EQ(std::size_t(names.size()), N);
    for (std::size_t i = 0; i < N; ++i) {
        EXPECT_EQ(rawName(cases[i]), names[qsizetype(i)]);
        EXPECT_EQ(fromRaw<E>(names[qsizetype(i)]), cases[i]);
        EXPECT_EQ(fromRaw<E>(names[qsizetype(i)].toUpper()), std::nullopt)
            << names[qsizetype(i)].toStdString();
    }
    EXPECT_EQ(fromRaw<E>(u""), std::nullopt);
    EXPECT_EQ(fromRaw<E>(u"unknown"), std::nullopt);
}

} // namespace appearance_test

TEST(AppearanceTest, RawNamesInOfferedOrder)
{
    using appearance_test::expectRawNames;
    expectRawNames(kAllAppearanceModes, {u"system"_qs, u"light"_qs, u"dark"_qs});
    expectRawNames(kAllAccentColors, {u"graphite"_qs, u"amber"_qs, u"indigo"_qs, u"blue"_qs});
    expectRawNames(kAllPanelDisplayModes, {u"window"_qs, u"bottomBar"_qs, u"topBar"_qs});
    expectRawNames(kAllOpenWindowPositions,
                   {u"activeScreenCenter"_qs, u"mainScreenCenter"_qs, u"nearMouse"_qs, u"lastPosition"_qs});
    expectRawNames(kAllDoubleTapModifiers, {u"off"_qs, u"command"_qs, u"option"_qs, u"control"_qs});
    expectRawNames(kAllCaptureCardCorners,
                   {u"bottomRight"_qs, u"bottomLeft"_qs, u"topRight"_qs, u"topLeft"_qs});
    expectRawNames(kAllAudioRecordingQualities, {u"voice"_qs, u"standard"_qs, u"high"_qs});
    expectRawNames(kAllRecordingCameraShapes, {u"circle"_qs, u"square"_qs, u"wide"_qs, u"classic"_qs});
    expectRawNames(kAllRecordingCameraBackgrounds, {u"none"_qs, u"blur"_qs, u"remove"_qs});
    expectRawNames(kAllRecordingCameraQualities, {u"hd720"_qs, u"hd1080"_qs});
    EXPECT_EQ(fromRaw<AppearanceMode>(u"Dark"), std::nullopt);
}

TEST(AppearanceTest, AppearanceModeDecidesDarkness)
{
    EXPECT_TRUE(resolvedIsDark(AppearanceMode::system, true));
    EXPECT_FALSE(resolvedIsDark(AppearanceMode::system, false));
    EXPECT_FALSE(resolvedIsDark(AppearanceMode::light, true));
    EXPECT_TRUE(resolvedIsDark(AppearanceMode::dark, false));
    EXPECT_EQ(preferredColorScheme(AppearanceMode::system), std::nullopt);
    EXPECT_EQ(preferredColorScheme(AppearanceMode::light), ColorScheme::light);
    EXPECT_EQ(preferredColorScheme(AppearanceMode::dark), ColorScheme::dark);
}

TEST(AppearanceTest, AccentColourValues)
{
    struct Case {
        AccentColor color;
        std::uint32_t hex;
        double soft;
        std::uint32_t ink;
    };
    const Case cases[] = {
        {AccentColor::graphite, 0x7C8190, 0.2, 0xFFFFFF},
        {AccentColor::amber, 0xF3B63A, 0.2, 0x3D2E00},
        {AccentColor::indigo, 0x7A5AE0, 0.18, 0xFFFFFF},
        {AccentColor::blue, 0x2A99FE, 0.18, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawName(c.color).toStdString());
        EXPECT_EQ(hex(c.color), c.hex);
        EXPECT_EQ(softOpacity(c.color), c.soft);
        EXPECT_EQ(lineOpacity(c.color), 0.55);
        EXPECT_EQ(inkHex(c.color), c.ink);
    }
}

TEST(AppearanceTest, PanelDisplayModeBars)
{
    EXPECT_FALSE(isBar(PanelDisplayMode::window));
    EXPECT_EQ(barEdge(PanelDisplayMode::window), BarEdge::bottom);
    EXPECT_TRUE(isBar(PanelDisplayMode::bottomBar));
    EXPECT_EQ(barEdge(PanelDisplayMode::bottomBar), BarEdge::bottom);
    EXPECT_TRUE(isBar(PanelDisplayMode::topBar));
    EXPECT_EQ(barEdge(PanelDisplayMode::topBar), BarEdge::top);
}

TEST(AppearanceTest, LabelsComeFromTheLanguageTables)
{
    const auto texts = shippedLocalization();
    struct Case {
        QString label;
        QString key;
    };
    const Case cases[] = {
        {label(AppearanceMode::system, *texts), u"appearance.system"_qs},
        {label(AppearanceMode::dark, *texts), u"appearance.dark"_qs},
        {label(AccentColor::indigo, *texts), u"accent.indigo"_qs},
        {label(PanelDisplayMode::bottomBar, *texts), u"panel.displayMode.bottomBar"_qs},
        {label(OpenWindowPosition::lastPosition, *texts), u"window.position.lastPosition"_qs},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.label, texts->text(c.key));
        // The shipped English table has every label.
        EXPECT_NE(c.label, c.key);
        EXPECT_FALSE(c.label.isEmpty());
    }
}

} // namespace tulvo::testing
