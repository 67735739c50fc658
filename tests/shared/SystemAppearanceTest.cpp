#include "shared/settings/SystemAppearance.h"

#include <QDBusVariant>

#include <gtest/gtest.h>

namespace tulvo {

TEST(SystemAppearance, ThePortalPreferenceDecidesAndThePaletteOtherwise)
{
    using Preference = SystemAppearance::ColorSchemePreference;
    const QColor dark(0x2b, 0x2b, 0x2b);
    const QColor light(0xef, 0xef, 0xef);
    struct Case {
        std::optional<Preference> preference;
        std::optional<QColor> window;
        bool isDark;
    };
    const Case cases[] = {
        {Preference::preferDark, light, true},
        {Preference::preferDark, std::nullopt, true},
        {Preference::preferLight, dark, false},
        {Preference::noPreference, dark, true},
        {Preference::noPreference, light, false},
        {std::nullopt, dark, true},
        {std::nullopt, light, false},
        {std::nullopt, QColor::fromHsl(0, 0, 127), true},
        {std::nullopt, QColor::fromHsl(0, 0, 128), false},
        // Without an application object there is no palette: light.
        {std::nullopt, std::nullopt, false},
        {Preference::noPreference, std::nullopt, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message() << (test.preference ? static_cast<int>(*test.preference) : -1)
                                          << " " << (test.window ? qPrintable(test.window->name()) : "none"));
        EXPECT_EQ(SystemAppearance::isDark(test.preference, test.window), test.isDark);
    }
}

TEST(SystemAppearance, ThePortalReaderIsAskedOnEveryRead)
{
    int reads = 0;
    auto preference = SystemAppearance::ColorSchemePreference::preferDark;
    const SystemAppearance::PreferenceReader reader = [&] {
        ++reads;
        return std::optional(preference);
    };
    EXPECT_TRUE(SystemAppearance::isDark(reader));
    preference = SystemAppearance::ColorSchemePreference::preferLight;
    EXPECT_FALSE(SystemAppearance::isDark(reader));
    EXPECT_EQ(reads, 2);
}

TEST(SystemAppearance, PortalRepliesAreReadInsideTheirVariants)
{
    using Preference = SystemAppearance::ColorSchemePreference;
    // ReadOne answers with one variant around the number, Read with two.
    const QVariant readOne = QVariant::fromValue(QDBusVariant(QVariant(1u)));
    const QVariant read = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(2u)))));
    EXPECT_EQ(SystemAppearance::preferenceFromPortalValue(readOne), Preference::preferDark);
    EXPECT_EQ(SystemAppearance::preferenceFromPortalValue(read), Preference::preferLight);
    EXPECT_EQ(SystemAppearance::preferenceFromPortalValue(QVariant(0u)), Preference::noPreference);
    EXPECT_EQ(SystemAppearance::preferenceFromPortalValue(QVariant(7u)), std::nullopt);
    EXPECT_EQ(SystemAppearance::preferenceFromPortalValue(QVariant(QStringLiteral("1"))), std::nullopt);
    EXPECT_EQ(SystemAppearance::preferenceFromPortalValue(QVariant()), std::nullopt);
}

} // namespace tulvo
