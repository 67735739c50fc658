#include "settings/SystemAppearance.h"

#include <gtest/gtest.h>

namespace tulvo {

TEST(SystemAppearance, ThePortalPreferenceDecidesAndThePaletteOtherwise)
{
    using Preference = ColorSchemePreference;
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
    auto preference = ColorSchemePreference::preferDark;
    const SystemAppearance::PreferenceReader reader = [&] {
        ++reads;
        return std::optional(preference);
    };
    EXPECT_TRUE(SystemAppearance::isDark(reader));
    preference = ColorSchemePreference::preferLight;
    EXPECT_FALSE(SystemAppearance::isDark(reader));
    EXPECT_EQ(reads, 2);
}

} // namespace tulvo
