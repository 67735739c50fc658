#include "system/CaptureSharingSettings.h"

#include "fakes/SettingsRig.h"
#include "fakes/WrittenSettingsFile.h"
#include "system/CaptureProcessVisibility.h"

#include <gtest/gtest.h>

namespace tulvo::settings_testing {

TEST(CaptureSharingSettingsTest, ReadsTheFileTheProgramWroteBefore)
{
    testing::WrittenSettingsFile file;
    EXPECT_EQ(file.load<CaptureSharingSettings>(),
              (CaptureSharingSettings{.handledBySiblingApp = true, .visibleToOtherApps = true}));
}

TEST(CaptureSharingSettingsTest, ARecordWithEveryFieldChangedIsSavedAndLoadedAsItWas)
{
    SettingsRig rig;
    EXPECT_EQ(rig.service->current<CaptureSharingSettings>(), CaptureSharingSettings{});
    const CaptureSharingSettings changed{.handledBySiblingApp = true, .visibleToOtherApps = true};
    rig.service->update<CaptureSharingSettings>([&](CaptureSharingSettings& s) { s = changed; });
    EXPECT_EQ(rig.reloaded<CaptureSharingSettings>(), changed);
    EXPECT_EQ(rig.reread().persistentObjectForKey(u"captureProcessVisibleToOtherApps"_qs),
              UserDefaults::Value(true));
    // Neither is registered.
    UserDefaults::Dictionary registered;
    for (const StoredField<CaptureSharingSettings>& field : CaptureSharingSettings::storedFields())
        field.registerDefaults(registered);
    EXPECT_TRUE(registered.empty());
}

TEST(CaptureSharingSettingsTest, TheVisibilityFollowsTheStoredChoice)
{
    SettingsRig rig;
    rig.defaults->setObject(u"captureProcessVisibleToOtherApps"_qs, u"YES"_qs);
    rig.reopen();
    const CaptureSharingSettings& sharing = rig.service->current<CaptureSharingSettings>();
    EXPECT_TRUE(CaptureProcessVisibility::isEnabled(sharing));
    EXPECT_EQ(CaptureProcessVisibility::settledChromeSharingType(sharing), CaptureSharingType::readOnly);
    rig.service->set(&CaptureSharingSettings::visibleToOtherApps, false);
    EXPECT_EQ(CaptureProcessVisibility::settledChromeSharingType(sharing), CaptureSharingType::none)
        << "the reference shows the current record";
}

} // namespace tulvo::settings_testing
