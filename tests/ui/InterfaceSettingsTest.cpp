#include "ui/InterfaceSettings.h"

#include "fakes/SettingsRig.h"
#include "fakes/WrittenSettingsFile.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo::testing {

using settings_testing::SettingsRig;

TEST(InterfaceSettingsTest, KeepsItsFieldsUnderTheKeysTheKitUsedAndRegistersNone)
{
    QStringList keys;
    for (const StoredField<InterfaceSettings>& field : InterfaceSettings::storedFields())
        keys += field.keys;
    EXPECT_EQ(keys, (QStringList{u"AppleShowScrollBars"_qs, u"preview.video.muted"_qs}));
    SettingsRig rig;
    EXPECT_EQ(rig.service->current<InterfaceSettings>(), InterfaceSettings{});
    for (const QString& key : keys)
        EXPECT_EQ(rig.defaults->objectForKey(key), std::nullopt) << key.toStdString();
}

// A file written by the kit itself reads the same, and a save keeps each key in the form it held.
TEST(InterfaceSettingsTest, AFileWrittenByTheKitReadsTheSameAndKeepsItsStoredForms)
{
    using V = UserDefaults::Value;
    struct Case {
        const char* key;
        V stored;
        std::function<bool(const InterfaceSettings&)> loaded;
    };
    const std::vector<std::vector<Case>> tables{
        {
            {"AppleShowScrollBars", V(u"WhenScrolling"_qs),
             [](const InterfaceSettings& s) { return s.scrollBarsShown == u"WhenScrolling"_qs; }},
            {"preview.video.muted", V(false),
             [](const InterfaceSettings& s) { return !s.videoPreviewsMuted; }},
        },
        // A form the kit read but never wrote stays as it is too.
        {
            {"preview.video.muted", V(u"no"_qs),
             [](const InterfaceSettings& s) { return !s.videoPreviewsMuted; }},
        },
    };
    for (const std::vector<Case>& table : tables) {
        SettingsRig rig;
        for (const Case& c : table)
            rig.defaults->setObject(QString::fromLatin1(c.key), c.stored);
        rig.reopen();
        for (const Case& c : table)
            EXPECT_TRUE(c.loaded(rig.service->current<InterfaceSettings>())) << c.key;
        rig.store->save(rig.service->current<InterfaceSettings>());
        for (const Case& c : table)
            EXPECT_EQ(rig.reread().persistentObjectForKey(QString::fromLatin1(c.key)), c.stored) << c.key;
    }

    // A file without them gains none of them from a save.
    SettingsRig rig;
    rig.store->save(rig.service->current<InterfaceSettings>());
    EXPECT_FALSE(rig.reread().persistentObjectForKey(u"AppleShowScrollBars"_qs));
    EXPECT_FALSE(rig.reread().persistentObjectForKey(u"preview.video.muted"_qs));
}

TEST(InterfaceSettingsTest, ASavedRecordLoadsAgain)
{
    SettingsRig rig;
    const InterfaceSettings changed{.scrollBarsShown = u"WhenScrolling"_qs, .videoPreviewsMuted = false};
    rig.store->save(changed);
    EXPECT_EQ(rig.reloaded<InterfaceSettings>(), changed);
    EXPECT_EQ(rig.reread().objectForKey(u"preview.video.muted"_qs), UserDefaults::Value(false));
    // No choice of its own removes the key.
    rig.store->save(InterfaceSettings{.scrollBarsShown = std::nullopt, .videoPreviewsMuted = false});
    EXPECT_EQ(rig.reread().objectForKey(u"AppleShowScrollBars"_qs), std::nullopt);
}

TEST(InterfaceSettingsTest, ReadsTheFileTheProgramWroteBefore)
{
    WrittenSettingsFile file;
    EXPECT_EQ(file.load<InterfaceSettings>(),
              (InterfaceSettings{.scrollBarsShown = u"WhenScrolling"_qs, .videoPreviewsMuted = false}));
}

} // namespace tulvo::testing
