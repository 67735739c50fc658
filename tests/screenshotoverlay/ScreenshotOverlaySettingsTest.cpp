#include "screenshotoverlay/ScreenshotOverlaySettings.h"

#include "fakes/KeptStoredForms.h"
#include "fakes/SettingsRig.h"
#include "fakes/WrittenSettingsFile.h"

#include <gtest/gtest.h>

namespace tulvo::settings_testing {

TEST(ScreenshotOverlaySettingsTest, ReadsTheFileTheProgramWroteBefore)
{
    testing::WrittenSettingsFile file;
    EXPECT_EQ(file.load<ScreenshotOverlaySettings>(),
              (ScreenshotOverlaySettings{.loupeZoom = 4,
                                         .lastRegionGlobal = u"{{10, 20}, {300, 200}}"_qs,
                                         .hintPanelHidden = true}));
}

TEST(ScreenshotOverlaySettingsTest, ARecordWithEveryFieldChangedIsSavedAndLoadedAsItWas)
{
    SettingsRig rig;
    EXPECT_EQ(rig.service->current<ScreenshotOverlaySettings>(), ScreenshotOverlaySettings{});
    const ScreenshotOverlaySettings changed{
        .loupeZoom = 12.5, .lastRegionGlobal = u"{{-40, 0}, {20, 10}}"_qs, .hintPanelHidden = true};
    rig.service->update<ScreenshotOverlaySettings>([&](ScreenshotOverlaySettings& s) { s = changed; });
    EXPECT_EQ(rig.reloaded<ScreenshotOverlaySettings>(), changed);

    // None removes the key; a flag set back is written, not removed.
    rig.service->update<ScreenshotOverlaySettings>([](ScreenshotOverlaySettings& s) {
        s.loupeZoom.reset();
        s.lastRegionGlobal.reset();
        s.hintPanelHidden = false;
    });
    const UserDefaults reread = rig.reread();
    EXPECT_FALSE(reread.persistentObjectForKey(u"screenshot.loupeZoom"_qs));
    EXPECT_FALSE(reread.persistentObjectForKey(u"screenshot.lastRegionGlobal"_qs));
    EXPECT_EQ(reread.persistentObjectForKey(u"screenshot.hintPanelHidden"_qs), UserDefaults::Value(false));
    EXPECT_EQ(rig.reloaded<ScreenshotOverlaySettings>(), ScreenshotOverlaySettings{});
}

TEST(ScreenshotOverlaySettingsTest, TheStoredFormsAreReadAndKept)
{
    using V = UserDefaults::Value;
    using R = ScreenshotOverlaySettings;
    expectStoredFormsKept<R>({
        {"screenshot.loupeZoom", V(16.0), [](const R& s) { return s.loupeZoom == 16.0; }},
        {"screenshot.lastRegionGlobal", V(u"{{1290, 120}, {100, 50}}"_qs),
         [](const R& s) { return s.lastRegionGlobal == u"{{1290, 120}, {100, 50}}"_qs; }},
        {"screenshot.hintPanelHidden", V(true), [](const R& s) { return s.hintPanelHidden; }},
    });
    // Forms the overlay read but never wrote.
    expectStoredFormsKept<R>({
        {"screenshot.loupeZoom", V(std::int64_t{4}), [](const R& s) { return s.loupeZoom == 4.0; }},
        {"screenshot.lastRegionGlobal", V(5.0), [](const R& s) { return s.lastRegionGlobal == u"5"_qs; }},
        {"screenshot.hintPanelHidden", V(u"yes"_qs), [](const R& s) { return s.hintPanelHidden; }},
    });
    // A zoom stored as something other than a number is none.
    expectStoredFormsKept<R>({
        {"screenshot.loupeZoom", V(u"4"_qs), [](const R& s) { return !s.loupeZoom; }},
    });
}

} // namespace tulvo::settings_testing
