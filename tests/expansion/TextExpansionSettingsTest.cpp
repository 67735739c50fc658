#include "expansion/TextExpansionSettings.h"

#include "fakes/SettingsRig.h"
#include "fakes/StoredValueCases.h"
#include "fakes/WrittenSettingsFile.h"
#include "settings/SettingsStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace tulvo::text_expansion_settings_testing {

using V = UserDefaults::Value;

// Every field other than its default, as the program saved it into the settings file of the earlier
// version (the direct-text limit is fixed, so it keeps its default).
TextExpansionSettings changedRecord()
{
    return TextExpansionSettings{.enabled = false, .prefix = u"::"_qs, .caseSensitive = true};
}

class TextExpansionSettingsTest : public ::testing::Test {
protected:
    TextExpansionSettingsTest() : defaults(folder.filePath(u"settings.json"_qs)), store(defaults) {}

    std::optional<V> stored(const char* key) const
    {
        return defaults.persistentObjectForKey(QString::fromLatin1(key));
    }

    QTemporaryDir folder;
    UserDefaults defaults;
    SettingsStore store;
};

TEST_F(TextExpansionSettingsTest, ALoadOfNothingGivesTheDefaultsAndRegistersThem)
{
    const TextExpansionSettings d;
    EXPECT_TRUE(d.enabled);
    EXPECT_EQ(d.prefix, u";"_qs);
    EXPECT_FALSE(d.caseSensitive);
    EXPECT_EQ(d.directTextLimit, 512);
    EXPECT_EQ(store.load<TextExpansionSettings>(), d);

    const UserDefaults::Dictionary expected = {
        {u"textSnippetExpansionEnabled"_qs, true},
        {u"textExpansionPrefix"_qs, u";"_qs},
        {u"textExpansionCaseSensitive"_qs, false},
        {u"textExpansionDirectTextLimit"_qs, V(std::int64_t{512})},
    };
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(defaults.objectForKey(key), value) << key.toStdString();
        EXPECT_EQ(defaults.persistentObjectForKey(key), std::nullopt) << key.toStdString();
    }
}

TEST_F(TextExpansionSettingsTest, TheTableNamesEveryKeyASaveWrites)
{
    QStringList everyKey{u"textSnippetExpansionEnabled"_qs, u"textExpansionPrefix"_qs,
                         u"textExpansionCaseSensitive"_qs, u"textExpansionDirectTextLimit"_qs};
    QStringList tableKeys;
    for (const StoredField<TextExpansionSettings>& field : TextExpansionSettings::storedFields())
        tableKeys += field.keys;
    EXPECT_EQ(tableKeys, everyKey);
    store.save(changedRecord());
    everyKey.sort();
    EXPECT_EQ(defaults.persistentKeys(), everyKey);
    EXPECT_EQ(stored("textSnippetExpansionEnabled"), V(false));
    EXPECT_EQ(stored("textExpansionPrefix"), V(u"::"_qs));
    EXPECT_EQ(stored("textExpansionCaseSensitive"), V(true));
}

TEST_F(TextExpansionSettingsTest, EveryFieldSurvivesASaveAndALoad)
{
    const TextExpansionSettings changed = changedRecord();
    store.save(changed);
    EXPECT_EQ(store.load<TextExpansionSettings>(), changed);
    UserDefaults reopened(defaults.filePath());
    EXPECT_EQ(SettingsStore(reopened).load<TextExpansionSettings>(), changed);
}

TEST(TextExpansionSettingsFileTest, ReadsTheFileTheProgramWroteBefore)
{
    testing::WrittenSettingsFile file;
    EXPECT_EQ(file.load<TextExpansionSettings>(), changedRecord());
}

TEST_F(TextExpansionSettingsTest, StoredValuesLoadWithTheirFallbacks)
{
    auto same = [](TextExpansionSettings&) {};
    const settings_testing::StoredValueCase<TextExpansionSettings> cases[] = {
        {"empty prefix", "textExpansionPrefix", QString(), same},
        {"prefix", "textExpansionPrefix", u"::"_qs, [](TextExpansionSettings& s) { s.prefix = u"::"_qs; }},
        {"prefix as a number", "textExpansionPrefix", V(std::int64_t{5}),
         [](TextExpansionSettings& s) { s.prefix = u"5"_qs; }},
        {"prefix as data", "textExpansionPrefix", QByteArray("::"), same},
        {"direct text limit", "textExpansionDirectTextLimit", V(std::int64_t{100}), same},
        {"expansion off as text", "textSnippetExpansionEnabled", u"NO"_qs,
         [](TextExpansionSettings& s) { s.enabled = false; }},
        {"case sensitive as integer", "textExpansionCaseSensitive", V(std::int64_t{1}),
         [](TextExpansionSettings& s) { s.caseSensitive = true; }},
    };
    settings_testing::expectStoredValuesLoad<TextExpansionSettings>(cases);
}

TEST_F(TextExpansionSettingsTest, ASaveKeepsThePrefixAndWritesTheFixedLimit)
{
    TextExpansionSettings settings = changedRecord();
    store.save(settings);
    settings.prefix = QString();
    settings.directTextLimit = 100;
    store.save(settings);

    EXPECT_EQ(stored("textExpansionPrefix"), V(u";"_qs));
    EXPECT_EQ(stored("textExpansionDirectTextLimit"), V(std::int64_t{512}));
    const TextExpansionSettings loaded = store.load<TextExpansionSettings>();
    EXPECT_EQ(loaded.prefix, u";"_qs);
    EXPECT_EQ(loaded.directTextLimit, 512);
}

TEST(TextExpansionSettingsServiceTest, AnEmptyPrefixSetThroughTheServiceBecomesTheDefault)
{
    settings_testing::SettingsRig rig;
    rig.service->set(&TextExpansionSettings::prefix, u"::"_qs);
    EXPECT_EQ(rig.service->current<TextExpansionSettings>().prefix, u"::"_qs);
    std::optional<QString> told;
    const Subscription subscription = rig.service->subscribe<TextExpansionSettings>(
        [&](const TextExpansionSettings&, const TextExpansionSettings& current) { told = current.prefix; });
    rig.service->set(&TextExpansionSettings::prefix, QString());
    EXPECT_EQ(rig.service->current<TextExpansionSettings>().prefix, u";"_qs);
    EXPECT_EQ(told, u";"_qs) << "subscribers are told the kept value";
    EXPECT_EQ(rig.reread().objectForKey(u"textExpansionPrefix"_qs), V(u";"_qs));
}

} // namespace tulvo::text_expansion_settings_testing
