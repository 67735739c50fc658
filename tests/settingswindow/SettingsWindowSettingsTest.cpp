#include "settingswindow/SettingsWindowSettings.h"

#include "fakes/SettingsRig.h"
#include "fakes/WrittenSettingsFile.h"
#include "product/BuildTarget.h"
#include "settings/SettingsStore.h"
#include "settingswindow/GeneralSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace tulvo::testing {

using settings_testing::SettingsRig;

namespace settings_window_settings_test {

template <typename R> QStringList keysOf(std::span<const StoredField<R>> fields)
{
    QStringList keys;
    for (const StoredField<R>& field : fields)
        keys += field.keys;
    return keys;
}

QString frameKey()
{
    return rawName(BuildTarget::current().product) + u"SettingsWindow"_qs;
}

} // namespace settings_window_settings_test

using settings_window_settings_test::frameKey;
using settings_window_settings_test::keysOf;

TEST(SettingsWindowSettingsTest, TheFrameIsKeptUnderTheProductsNameAndNothingIsRegistered)
{
    EXPECT_EQ(keysOf(SettingsWindowSettings::storedFields()),
              (QStringList{frameKey(), u"settings.snippets.folderColumnWidth"_qs}));
    EXPECT_EQ(frameKey(), u"tulvoSettingsWindow"_qs);
    SettingsRig rig;
    EXPECT_EQ(rig.service->current<SettingsWindowSettings>(), SettingsWindowSettings{});
    for (const QString& key : keysOf(SettingsWindowSettings::storedFields()))
        EXPECT_EQ(rig.defaults->objectForKey(key), std::nullopt) << key.toStdString();
}

// Values written before the record kept them load, survive a save untouched, and are written back
// under the same keys in the same form when they change.
TEST(SettingsWindowSettingsTest, OldValuesLoadKeepTheirFormAndAreWrittenAgainWhenChanged)
{
    SettingsRig rig;
    const std::map<QString, UserDefaults::Value> oldValues{
        {frameKey(), UserDefaults::Value(u"10 20 700 500"_qs)},
        // An integer where a decimal is read.
        {u"settings.snippets.folderColumnWidth"_qs, UserDefaults::Value(std::int64_t{250})},
    };
    for (const auto& [key, value] : oldValues)
        rig.defaults->setObject(key, value);
    rig.reopen();
    const SettingsWindowSettings& record = rig.service->current<SettingsWindowSettings>();
    EXPECT_EQ(record.frame, u"10 20 700 500"_qs);
    EXPECT_EQ(record.snippetFolderColumnWidth, 250.0);

    rig.store->save(record);
    for (const auto& [key, value] : oldValues)
        EXPECT_EQ(rig.reread().objectForKey(key), value) << key.toStdString();

    rig.service->set(&SettingsWindowSettings::snippetFolderColumnWidth, 300.5);
    rig.service->set(&SettingsWindowSettings::frame, u"1 2 800 600"_qs);
    const UserDefaults file = rig.reread();
    EXPECT_EQ(file.objectForKey(u"settings.snippets.folderColumnWidth"_qs), UserDefaults::Value(300.5));
    EXPECT_EQ(file.objectForKey(frameKey()), UserDefaults::Value(u"1 2 800 600"_qs));
    EXPECT_EQ(rig.reloaded<SettingsWindowSettings>(), record);
}

TEST(SettingsWindowSettingsTest, ASavedRecordLoadsAgainAndNoneRemovesTheKeys)
{
    SettingsRig rig;
    const SettingsWindowSettings changed{.frame = u"40 60 720 560"_qs, .snippetFolderColumnWidth = 233};
    rig.store->save(changed);
    EXPECT_EQ(rig.reloaded<SettingsWindowSettings>(), changed);
    rig.store->save(SettingsWindowSettings{});
    EXPECT_EQ(rig.reloaded<SettingsWindowSettings>(), SettingsWindowSettings{});
    for (const QString& key : keysOf(SettingsWindowSettings::storedFields()))
        EXPECT_EQ(rig.reread().objectForKey(key), std::nullopt) << key.toStdString();
}

TEST(SettingsWindowSettingsTest, ReadsTheFileTheProgramWroteBefore)
{
    WrittenSettingsFile file;
    EXPECT_EQ(file.load<SettingsWindowSettings>(),
              (SettingsWindowSettings{.frame = u"40 60 720 560"_qs, .snippetFolderColumnWidth = 233}));
}

TEST(GeneralSettingsTest, BothSwitchesAreRegisteredAndLaunchingAtLoginFollowsTheBuild)
{
    EXPECT_EQ(keysOf(GeneralSettings::storedFields()),
              (QStringList{u"launchAtLogin"_qs, u"showPanelAtStartup"_qs}));
    for (const BuildTarget& target : BuildTarget::all()) {
        SCOPED_TRACE(target.name().toStdString());
        const bool expected = target.channel == BuildChannel::direct && target.product != BuildProduct::dravo;
        EXPECT_EQ(GeneralSettings::defaults(target).launchAtLogin, expected);
        EXPECT_TRUE(GeneralSettings::defaults(target).showPanelAtStartup);
    }
    SettingsRig rig;
    const GeneralSettings defaults = GeneralSettings::defaults();
    EXPECT_EQ(rig.service->current<GeneralSettings>(), defaults);
    EXPECT_EQ(rig.defaults->objectForKey(u"launchAtLogin"_qs), UserDefaults::Value(defaults.launchAtLogin));
    EXPECT_EQ(rig.defaults->objectForKey(u"showPanelAtStartup"_qs), UserDefaults::Value(true));
    EXPECT_EQ(rig.defaults->persistentObjectForKey(u"launchAtLogin"_qs), std::nullopt);
    EXPECT_EQ(rig.defaults->persistentObjectForKey(u"showPanelAtStartup"_qs), std::nullopt);
}

TEST(GeneralSettingsTest, StoredSwitchesLoadAsBooleansAndAreWrittenAsThem)
{
    struct Case {
        const char* name;
        UserDefaults::Value stored;
        bool launches;
    };
    const Case cases[] = {
        {"on as text", u"YES"_qs, true},
        {"off as text", u"NO"_qs, false},
        {"off", false, false},
        {"on", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRig rig;
        rig.defaults->setObject(u"launchAtLogin"_qs, c.stored);
        rig.reopen();
        EXPECT_EQ(rig.service->current<GeneralSettings>().launchAtLogin, c.launches);
    }
    SettingsRig rig;
    rig.service->set(&GeneralSettings::showPanelAtStartup, false);
    EXPECT_EQ(rig.reread().objectForKey(u"showPanelAtStartup"_qs), UserDefaults::Value(false));
    const GeneralSettings changed{.launchAtLogin = !GeneralSettings::defaults().launchAtLogin,
                                  .showPanelAtStartup = false};
    rig.store->save(changed);
    EXPECT_EQ(rig.reloaded<GeneralSettings>(), changed);
}

TEST(GeneralSettingsTest, ReadsTheFileTheProgramWroteBefore)
{
    WrittenSettingsFile file;
    EXPECT_EQ(file.load<GeneralSettings>(),
              (GeneralSettings{.launchAtLogin = false, .showPanelAtStartup = false}));
}

} // namespace tulvo::testing
