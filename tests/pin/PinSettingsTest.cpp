#include "pin/PinSettings.h"

#include "fakes/SettingsRig.h"
#include "fakes/WrittenSettingsFile.h"
#include "pin/PinnedStickerAppearance.h"

#include <gtest/gtest.h>

#include <vector>

namespace tulvo::pin_preferences_testing {

using settings_testing::SettingsRig;

TEST(PinSettingsTest, TheStoredOpacityIsReadWithinItsRange)
{
    struct Case {
        const char* name;
        std::optional<UserDefaults::Value> stored;
        std::int64_t percent;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, 100},
        {"too low", UserDefaults::Value(std::int64_t{5}), 20},
        {"too high", UserDefaults::Value(std::int64_t{150}), 100},
        {"in range", UserDefaults::Value(std::int64_t{55}), 55},
        {"a text", UserDefaults::Value(u"60"_qs), 100},
        {"a Boolean", UserDefaults::Value(true), 100},
    };
    for (const Case& c : cases) {
        SettingsRig rig;
        if (c.stored)
            rig.defaults->setObject(u"pin.defaultOpacityPercent"_qs,
                                    *c.stored);
        rig.reopen();
        EXPECT_EQ(rig.service->current<PinSettings>().defaultOpacityPercent, c.percent)
            << c.name;
        EXPECT_DOUBLE_EQ(rig.service->current<PinSettings>().defaultOpacity(),
                         static_cast<double>(c.percent) / 100)
            << c.name;
    }
}

TEST(PinSettingsTest, WritingKeepsTheRangeAndStoresAnInteger)
{
    SettingsRig rig;
    const QString key = u"pin.defaultOpacityPercent"_qs;
    rig.service->set(&PinSettings::defaultOpacityPercent, 0);
    EXPECT_EQ(rig.reread().objectForKey(key), UserDefaults::Value(std::int64_t{20}));
    rig.service->set(&PinSettings::defaultOpacityPercent, 70);
    EXPECT_EQ(rig.reread().objectForKey(key), UserDefaults::Value(std::int64_t{70}));
    EXPECT_EQ(rig.reloaded<PinSettings>().defaultOpacityPercent, 70);
    rig.service->set(&PinSettings::defaultOpacityPercent, 1000);
    EXPECT_EQ(rig.service->current<PinSettings>().defaultOpacityPercent, 100);
}

TEST(PinSettingsTest, TheShadowIsOnUnlessAFalseIsStored)
{
    const QString key = u"pin.showsShadow"_qs;
    struct Case {
        const char* name;
        std::optional<UserDefaults::Value> stored;
        bool shows;
    };
    const Case cases[] = {
        {"first launch", std::nullopt, true},
        {"false", UserDefaults::Value(false), false},
        {"true", UserDefaults::Value(true), true},
        {"an integer", UserDefaults::Value(std::int64_t{0}), true},
        {"a text", UserDefaults::Value(u"NO"_qs), true},
    };
    for (const Case& c : cases) {
        SettingsRig rig;
        if (c.stored) rig.defaults->setObject(key, *c.stored);
        rig.reopen();
        EXPECT_EQ(rig.service->current<PinSettings>().showsShadow, c.shows) << c.name;
    }
    SettingsRig rig;
    rig.service->set(&PinSettings::showsShadow, false);
    EXPECT_EQ(rig.reread().objectForKey(key), UserDefaults::Value(false));
    EXPECT_FALSE(rig.reloaded<PinSettings>().showsShadow);
}

TEST(PinSettingsTest, ReadsTheFileTheProgramWroteBefore)
{
    testing::WrittenSettingsFile file;
    EXPECT_EQ(file.load<PinSettings>(), (PinSettings{.defaultOpacityPercent = 40, .showsShadow = false}));
}

TEST(PinnedStickerAppearanceTest, AFullyTransparentPinPassesTheMouseOnUntilRevealed)
{
    struct Case {
        double opacity;
        bool revealing;
        bool ignoresMouse;
        bool showsBorder;
        double hostOpacity;
    };
    const Case cases[] = {
        {0.0001, false, true, false, 0.0001},   {0.0001, true, false, true, 1.0},
        {0.0, true, false, true, 1.0},          {0.00011, false, false, false, 0.00011},
        {0.00011, true, false, false, 0.00011}, {0.5, true, false, false, 0.5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PinnedStickerMousePassthroughPolicy::shouldIgnoreMouseEvents(c.opacity, c.revealing),
                  c.ignoresMouse)
            << c.opacity << " " << c.revealing;
        EXPECT_EQ(PinnedStickerTransparentRevealPolicy::shouldShowRevealBorder(c.opacity, c.revealing),
                  c.showsBorder)
            << c.opacity << " " << c.revealing;
        EXPECT_EQ(PinnedStickerTransparentRevealPolicy::hidesContent(c.opacity, c.revealing), c.showsBorder)
            << c.opacity << " " << c.revealing;
        EXPECT_DOUBLE_EQ(PinnedStickerTransparentRevealPolicy::hostViewOpacity(c.opacity, c.revealing),
                         c.hostOpacity)
            << c.opacity << " " << c.revealing;
    }
    EXPECT_TRUE(PinnedStickerOpacityRange::isFullyTransparent(0.0001));
    EXPECT_FALSE(PinnedStickerOpacityRange::isFullyTransparent(0.00011));
}

TEST(PinnedStickerAppearanceTest, ScrollingStepsStayWithinTheirRanges)
{
    EXPECT_NEAR(PinnedStickerOpacityScroll::adjustedOpacity(0.5, 10, true), 0.65, 1e-12);
    EXPECT_NEAR(PinnedStickerOpacityScroll::adjustedOpacity(0.5, 10, false), 0.55, 1e-12);
    EXPECT_EQ(PinnedStickerOpacityScroll::adjustedOpacity(0.95, 10, true), 1.0);
    EXPECT_EQ(PinnedStickerOpacityScroll::adjustedOpacity(0.02, -10, false), 0.0);
    EXPECT_EQ(PinnedTextFontSizeScroll::adjustedFontSize(99.9, 4, true), 100.0);
    EXPECT_EQ(PinnedTextFontSizeScroll::adjustedFontSize(10, -5, false), 10.0);
    EXPECT_NEAR(PinnedTextFontSizeScroll::adjustedFontSize(20, 10, false), 20.8, 1e-12);
    EXPECT_NEAR(PinnedTextFontSizeScroll::adjustedFontSize(20, -4, true), 19.0, 1e-12);
    EXPECT_EQ(PinnedStickerOpacityRange::clamp(-0.5), 0.0);
    EXPECT_EQ(PinnedTextFontSizeRange::clamp(150), 100.0);
}

TEST(PinnedStickerAppearanceTest, ModesAndAnimationsHaveTheirLooks)
{
    EXPECT_EQ(duration(PinnedStickerScaleAnimation::immediate), 0.0);
    EXPECT_EQ(duration(PinnedStickerScaleAnimation::interactive), 0.07);
    EXPECT_EQ(duration(PinnedStickerScaleAnimation::discrete), 0.14);
    EXPECT_EQ(PinnedImageAppearance::shadowOpacity(true), 0.22f);
    EXPECT_EQ(PinnedImageAppearance::shadowOpacity(false), 0.0f);
    EXPECT_EQ(PinnedImageTextSelectionAppearance::buttonSymbol(true), u"checkmark"_qs);
    EXPECT_EQ(PinnedImageTextSelectionAppearance::buttonSymbol(false), u"text.viewfinder"_qs);
    EXPECT_EQ(PinnedImageTextSelectionAppearance::borderWidth(false), 0.0);
    EXPECT_EQ(PinnedImageTextSelectionAppearance::tintOpacity(true), 0.08);
    EXPECT_EQ(PinnedTextEditingAppearance::buttonSymbol(false), u"square.and.pencil"_qs);
    EXPECT_EQ(PinnedTextEditingAppearance::borderWidth(false), 1.0) << "a text pin keeps its border";
    EXPECT_EQ(PinnedTextEditingAppearance::tintOpacity(false), 0.0);
}

} // namespace tulvo::pin_preferences_testing
