#include "settings/AppSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tulvo::testing {

TEST(AppSettingsTest, DefaultRecord)
{
    const AppSettings& d = AppSettings::defaults();
    EXPECT_EQ(d.panelDisplayMode, PanelDisplayMode::window);
    EXPECT_EQ(d.barHeight, 340);
    EXPECT_EQ(d.openWindowPosition, OpenWindowPosition::activeScreenCenter);
    EXPECT_EQ(d.windowOriginX, std::nullopt);
    EXPECT_EQ(d.windowOriginY, std::nullopt);
    EXPECT_TRUE(d.returnToTopAfterPaste);
    EXPECT_EQ(d.windowWidth, 960);
    EXPECT_EQ(d.windowHeight, 640);
    EXPECT_EQ(d.listWidth, 340);
    EXPECT_EQ(d.categories, FilterCategory::builtinDefaults());
    EXPECT_TRUE(d.previewVisible);
    EXPECT_TRUE(d.resetSearchOnPanelHide);
}

TEST(AppSettingsTest, Clamps)
{
    struct Case {
        double in;
        double bar;
    };
    for (const Case& c :
         {Case{100, 240}, Case{240, 240}, Case{400, 400}, Case{560, 560}, Case{1000, 560}, Case{-5, 240}}) {
        EXPECT_EQ(AppSettings::clampedBarHeight(c.in), c.bar) << c.in;
    }
    EXPECT_EQ(AppSettings::clampedWindowSize(100, 2000), (AppSettings::WindowSize{200, 900}));
    EXPECT_EQ(AppSettings::clampedWindowSize(5000, 10), (AppSettings::WindowSize{1280, 300}));
    EXPECT_EQ(AppSettings::clampedWindowSize(960, 640), (AppSettings::WindowSize{960, 640}));
}

TEST(AppSettingsTest, EqualityIsFieldByFieldAndOrderMatters)
{
    AppSettings a = AppSettings::defaults();
    AppSettings b = a;
    EXPECT_EQ(a, b);

    std::reverse(b.categories.begin(), b.categories.end());
    EXPECT_NE(a, b);

    b = a;
    b.windowOriginX = 0.0;
    EXPECT_NE(a, b); // absent is not zero
}

} // namespace tulvo::testing
