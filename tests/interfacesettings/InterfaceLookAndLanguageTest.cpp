#include "interfacesettings/LanguageSettings.h"
#include "interfacesettings/LookSettings.h"

#include "fakes/SettingsRig.h"
#include "fakes/WrittenSettingsFile.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace tulvo::testing {

using settings_testing::SettingsRig;

namespace interface_settings_test {

template <SettingsRecord R> QStringList keysOf()
{
    QStringList keys;
    for (const StoredField<R>& field : R::storedFields())
        keys += field.keys;
    return keys;
}

} // namespace interface_settings_test

TEST(InterfaceLookAndLanguageTest, KeepTheirFieldsUnderTheKeysOfEveryVersionAndRegisterNone)
{
    using interface_settings_test::keysOf;
    EXPECT_EQ(keysOf<LookSettings>(), (QStringList{u"appearanceMode"_qs, u"accentColor"_qs}));
    EXPECT_EQ(keysOf<LanguageSettings>(), QStringList{u"appLanguage"_qs});

    SettingsRig rig;
    const LookSettings look = rig.service->current<LookSettings>();
    EXPECT_EQ(look.appearanceMode, AppearanceMode::system);
    EXPECT_EQ(look.accentColor, AccentColor::graphite);
    EXPECT_EQ(rig.service->current<LanguageSettings>().language, AppLanguage::system);
    // A load registers none of them with the user defaults.
    for (const QString& key : keysOf<LookSettings>() + keysOf<LanguageSettings>())
        EXPECT_EQ(rig.defaults->objectForKey(key), std::nullopt) << key.toStdString();
}

// One stored value under one key, and what the records loaded over it hold.
TEST(InterfaceLookAndLanguageTest, StoredValuesLoadWithTheirFallbacks)
{
    using V = UserDefaults::Value;
    struct Case {
        const char* name;
        const char* key;
        V value;
        LookSettings look;
        LanguageSettings language;
    };
    const LookSettings defaultLook;
    const LanguageSettings defaultLanguage;
    const Case cases[] = {
        {"known appearance",
         "appearanceMode",
         u"light"_qs,
         {.appearanceMode = AppearanceMode::light},
         defaultLanguage},
        {"raw names are case-sensitive", "appearanceMode", u"Dark"_qs, defaultLook, defaultLanguage},
        {"appearance as a number", "appearanceMode", V(std::int64_t{2}), defaultLook, defaultLanguage},
        {"known accent", "accentColor", u"indigo"_qs, {.accentColor = AccentColor::indigo}, defaultLanguage},
        {"unknown accent", "accentColor", u"magenta"_qs, defaultLook, defaultLanguage},
        {"known language", "appLanguage", u"ja"_qs, defaultLook, {.language = AppLanguage::ja}},
        {"unknown language", "appLanguage", u"xx"_qs, defaultLook, defaultLanguage},
        {"language as a Boolean", "appLanguage", V(true), defaultLook, defaultLanguage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRig rig;
        rig.defaults->setObject(QString::fromLatin1(c.key), c.value);
        rig.reopen();
        EXPECT_EQ(rig.service->current<LookSettings>(), c.look);
        EXPECT_EQ(rig.service->current<LanguageSettings>(), c.language);
    }
}

TEST(InterfaceLookAndLanguageTest, ASavedRecordLoadsAgainAndEachChoiceIsStoredByItsRawName)
{
    using V = UserDefaults::Value;
    SettingsRig rig;
    const LookSettings look{.appearanceMode = AppearanceMode::dark, .accentColor = AccentColor::blue};
    const LanguageSettings language{.language = AppLanguage::zhHant};
    rig.store->save(look);
    rig.store->save(language);
    EXPECT_EQ(rig.reloaded<LookSettings>(), look);
    EXPECT_EQ(rig.reloaded<LanguageSettings>(), language);
    const UserDefaults file = rig.reread();
    EXPECT_EQ(file.objectForKey(u"appearanceMode"_qs), V(u"dark"_qs));
    EXPECT_EQ(file.objectForKey(u"accentColor"_qs), V(u"blue"_qs));
    EXPECT_EQ(file.objectForKey(u"appLanguage"_qs), V(u"zh-Hant"_qs));
}

// A change of the look reaches the look's followers alone, and a change of the language the language's.
TEST(InterfaceLookAndLanguageTest, EachRecordIsHeardOnlyByItsOwnFollowers)
{
    SettingsRig rig;
    std::vector<QString> heard;
    std::vector<Subscription> subscriptions;
    subscriptions.push_back(rig.service->subscribe<LookSettings>(
        [&heard](const LookSettings&, const LookSettings&) { heard.push_back(u"look"_qs); }));
    subscriptions.push_back(rig.service->subscribe<LanguageSettings>(
        [&heard](const LanguageSettings&, const LanguageSettings&) { heard.push_back(u"language"_qs); }));

    rig.service->set(&LookSettings::accentColor, AccentColor::amber);
    EXPECT_EQ(heard, std::vector{u"look"_qs});
    EXPECT_EQ(rig.reloaded<LookSettings>().accentColor, AccentColor::amber);
    heard.clear();
    rig.service->set(&LanguageSettings::language, AppLanguage::fr);
    EXPECT_EQ(heard, std::vector{u"language"_qs});
    EXPECT_EQ(rig.reloaded<LanguageSettings>().language, AppLanguage::fr);
    // Setting the value in effect is no change.
    heard.clear();
    rig.service->set(&LanguageSettings::language, AppLanguage::fr);
    EXPECT_TRUE(heard.empty());
}

TEST(InterfaceLookAndLanguageTest, ReadsTheFileTheProgramWroteBefore)
{
    WrittenSettingsFile file;
    EXPECT_EQ(file.load<LookSettings>(),
              (LookSettings{.appearanceMode = AppearanceMode::dark, .accentColor = AccentColor::amber}));
    EXPECT_EQ(file.load<LanguageSettings>(), (LanguageSettings{.language = AppLanguage::zhHant}));
}

} // namespace tulvo::testing
