#include "multimedia/SoundSettings.h"

#include "fakes/SettingsRig.h"
#include "fakes/WrittenSettingsFile.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <optional>

namespace tulvo::testing {

using settings_testing::SettingsRig;

TEST(SoundSettingsTest, TheCopySoundIsOffByARegisteredDefaultAndStoredAsABoolean)
{
    ASSERT_EQ(SoundSettings::storedFields().size(), 1u);
    EXPECT_EQ(SoundSettings::storedFields()[0].keys, QStringList{u"playSoundOnCopy"_qs});
    SettingsRig rig;
    EXPECT_FALSE(rig.service->current<SoundSettings>().playSoundOnCopy);
    EXPECT_EQ(rig.defaults->objectForKey(u"playSoundOnCopy"_qs), UserDefaults::Value(false));
    EXPECT_EQ(rig.defaults->persistentObjectForKey(u"playSoundOnCopy"_qs), std::nullopt);

    rig.service->set(&SoundSettings::playSoundOnCopy, true);
    EXPECT_EQ(rig.reread().objectForKey(u"playSoundOnCopy"_qs), UserDefaults::Value(true));
    EXPECT_TRUE(rig.reloaded<SoundSettings>().playSoundOnCopy);
    rig.store->save(SoundSettings{});
    EXPECT_EQ(rig.reloaded<SoundSettings>(), SoundSettings{});
}

TEST(SoundSettingsTest, ReadsTheFileTheProgramWroteBefore)
{
    WrittenSettingsFile file;
    EXPECT_EQ(file.load<SoundSettings>(), SoundSettings{.playSoundOnCopy = true});
}

} // namespace tulvo::testing
