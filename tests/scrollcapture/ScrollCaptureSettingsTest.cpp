#include "scrollcapture/ScrollCaptureSettings.h"

#include "fakes/SettingsRig.h"
#include "fakes/WrittenSettingsFile.h"

#include <gtest/gtest.h>

namespace tulvo::settings_testing {

TEST(ScrollCaptureSettingsTest, ReadsTheFileTheProgramWroteBefore)
{
    testing::WrittenSettingsFile file;
    EXPECT_EQ(file.load<ScrollCaptureSettings>(),
              (ScrollCaptureSettings{.autoScroll = true, .forcePointerWarp = false}));
}

TEST(ScrollCaptureSettingsTest, ARecordWithEveryFieldChangedIsSavedAndLoadedAsItWas)
{
    SettingsRig rig;
    EXPECT_EQ(rig.service->current<ScrollCaptureSettings>(), ScrollCaptureSettings{});
    const ScrollCaptureSettings changed{.autoScroll = true, .forcePointerWarp = true};
    rig.service->update<ScrollCaptureSettings>([&](ScrollCaptureSettings& s) { s = changed; });
    EXPECT_EQ(rig.reloaded<ScrollCaptureSettings>(), changed);
}

TEST(ScrollCaptureSettingsTest, TheAutomaticScrollDefaultIsRegisteredAndStoredKindsAreConverted)
{
    SettingsRig rig;
    rig.service->current<ScrollCaptureSettings>();
    EXPECT_EQ(rig.defaults->objectForKey(u"scrollCaptureAutoScroll"_qs), UserDefaults::Value(false));
    EXPECT_EQ(rig.defaults->persistentObjectForKey(u"scrollCaptureAutoScroll"_qs), std::nullopt);
    EXPECT_EQ(rig.defaults->objectForKey(u"scrollCaptureForcePointerWarp"_qs), std::nullopt);

    rig.defaults->setObject(u"scrollCaptureAutoScroll"_qs, u"YES"_qs);
    rig.defaults->setObject(u"scrollCaptureForcePointerWarp"_qs, UserDefaults::Value(std::int64_t{1}));
    rig.reopen();
    EXPECT_EQ(rig.service->current<ScrollCaptureSettings>(),
              (ScrollCaptureSettings{.autoScroll = true, .forcePointerWarp = true}));
}

} // namespace tulvo::settings_testing
