#include "settings/SettingFields.h"

#include "AppSettingsTesting.h"
#include "SettingsServiceFixture.h"
#include "product/BuildTarget.h"
#include "settings/SettingsService.h"
#include "settings/SettingsStore.h"
#include "settings/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tulvo::testing {

namespace {

// Sets one field, through its descriptor, to its value in the changed record.
struct SetCase {
    const SettingDescriptor* setting;
    std::function<void(SettingsService&)> set;
};

template <typename T> SetCase toChanged(const Setting<T>& setting)
{
    return {&setting,
            [&setting](SettingsService& service) { service.set(setting, setting.of(changedRecord())); }};
}

} // namespace

class SettingFieldsTest : public SettingsServiceFixture {};

TEST_F(SettingFieldsTest, EveryRowHasItsOwnDescriptorThatFindsItAgain)
{
    std::set<const SettingDescriptor*> seen;
    for (const SettingsStore::Field& row : SettingsStore::fields()) {
        ASSERT_NE(row.setting, nullptr) << row.name;
        EXPECT_TRUE(seen.insert(row.setting).second) << row.name << " shares its descriptor";
        EXPECT_EQ(&SettingsStore::field(*row.setting), &row) << row.name;
        EXPECT_EQ(row.setting->group, row.group) << row.name;
        EXPECT_STREQ(row.setting->name, row.name);
    }
}

TEST_F(SettingFieldsTest, SetWritesTheFieldSavesItAndTellsOnlyItsGroup)
{
    followEveryGroup();
    const AppSettings changed = changedRecord();
    // In the record's order, as differingFields() names them.
    const SetCase cases[] = {
        toChanged(setting::launchAtLogin),       toChanged(setting::panelDisplayMode),
        toChanged(setting::historyLimit),        toChanged(setting::windowWidth),
        toChanged(setting::openPanelHotkey),     toChanged(setting::recordingCameraDeviceID),
        toChanged(setting::textExpansionPrefix), toChanged(setting::blockedApps),
    };
    std::vector<std::string> written;
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.setting->name);
        heard.clear();
        c.set(*service);
        written.emplace_back(c.setting->name);
        EXPECT_EQ(heard, std::vector{c.setting->group});
        const SettingsStore::Field& row = SettingsStore::field(*c.setting);
        EXPECT_TRUE(row.equal(service->current(), changed));
        EXPECT_TRUE(row.equal(reloaded(), changed));
        // Nothing else moved: the record differs from the defaults in the fields set so far.
        EXPECT_EQ(differingFields(service->current(), AppSettings::defaults()), written);
    }

    // The same value again changes nothing and tells nobody.
    heard.clear();
    service->set(setting::historyLimit, changed.historyLimit);
    EXPECT_TRUE(heard.empty());
}

TEST_F(SettingFieldsTest, SetKeepsTheValueWithinRange)
{
    service->set(setting::barHeight, 9000.0);
    EXPECT_EQ(service->current().barHeight, AppSettings::barHeightRange.upper);
    service->set(setting::textExpansionPrefix, QString());
    EXPECT_EQ(service->current().textExpansionPrefix, u";"_qs);
    service->set(setting::recordingCameraSize, 10);
    EXPECT_EQ(service->current().recordingCameraSize, 72);
    EXPECT_EQ(differingFields(reloaded(), service->current()), kNoDifferences);
}

TEST_F(SettingFieldsTest, AnEditOnBehalfOfADescriptorsGroupCannotReachAnotherGroup)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    followEveryGroup();
    EXPECT_DEBUG_DEATH(service->update(setting::previewVisible.group,
                                       [](AppSettings& s) {
                                           s.previewVisible = false;
                                           s.syncEnabled = true;
                                       }),
                       "refused an edit of the group panel that changes fields of other groups: syncEnabled");
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(service->current(), AppSettings::defaults());
    EXPECT_EQ(reloaded().previewVisible, AppSettings::defaults().previewVisible);
}

// Values that areas once kept under keys of their own, written as the versions before the record
// wrote them, load into their fields, survive a save untouched, and are written back under the same
// keys in the same form when they change.
TEST_F(SettingFieldsTest, KeysAreasKeptThemselvesLoadFromAnOldFileAndKeepTheirForm)
{
    const QString filePath = folder.filePath(u"old.json"_qs);
    const QString frameKey = rawName(BuildTarget::current().product) + u"SettingsWindow"_qs;
    const std::map<QString, UserDefaults::Value> oldValues{
        // Stored as text by an older version; read the same as data.
        {u"ocrRecognitionLanguages"_qs, UserDefaults::Value(u"[\"fr-FR\",\"zh-Hant\"]"_qs)},
        {u"blockedAppsSeededDefaultsV1"_qs, UserDefaults::Value(true)},
        {u"syncPublishedCategories"_qs, UserDefaults::Value(QByteArray(R"([{"id":"a","published":true}])"))},
        {frameKey, UserDefaults::Value(u"10 20 700 500"_qs)},
        // An integer where a decimal is read.
        {u"settings.snippets.folderColumnWidth"_qs, UserDefaults::Value(std::int64_t{250})},
    };
    {
        UserDefaults old(filePath);
        for (const auto& [key, value] : oldValues)
            old.setObject(key, value);
    }

    UserDefaults file(filePath);
    SettingsStore oldStore(file);
    SettingsService loaded(oldStore);
    const AppSettings& record = loaded.current();
    EXPECT_EQ(record.ocrRecognitionLanguages, (QStringList{u"fr-FR"_qs, u"zh-Hant"_qs}));
    EXPECT_TRUE(record.blockedAppsSeeded);
    EXPECT_EQ(record.syncPublishedCategories, QByteArray(R"([{"id":"a","published":true}])"));
    EXPECT_EQ(record.settingsWindowFrame, u"10 20 700 500"_qs);
    EXPECT_EQ(record.snippetFolderColumnWidth, 250.0);

    // A change of another field saves the record whole: the old values stay as they were stored.
    loaded.set(setting::previewVisible, false);
    for (const auto& [key, value] : oldValues)
        EXPECT_EQ(file.objectForKey(key), value) << key.toStdString();

    // Changed, each is written under its old key, in the form its old writer used.
    loaded.set(setting::ocrRecognitionLanguages, QStringList{u"ko-KR"_qs});
    loaded.set(setting::snippetFolderColumnWidth, 300.5);
    loaded.set(setting::settingsWindowFrame, u"1 2 800 600"_qs);
    EXPECT_EQ(file.objectForKey(u"ocrRecognitionLanguages"_qs),
              UserDefaults::Value(QByteArray(R"(["ko-KR"])")));
    EXPECT_EQ(file.objectForKey(u"settings.snippets.folderColumnWidth"_qs), UserDefaults::Value(300.5));
    EXPECT_EQ(file.objectForKey(frameKey), UserDefaults::Value(u"1 2 800 600"_qs));
    EXPECT_EQ(differingFields(SettingsStore(file).load(), record), kNoDifferences);
}

TEST_F(SettingFieldsTest, ARecognitionLanguageListThatCannotBeReadIsNoneAndStaysStored)
{
    struct Case {
        const char* name;
        UserDefaults::Value stored;
    };
    const Case cases[] = {
        {"a number", UserDefaults::Value(std::int64_t{7})},
        {"a plain text", UserDefaults::Value(u"fr-FR"_qs)},
        {"no JSON", UserDefaults::Value(QByteArray("[\"en-US\""))},
        {"an element that is no text", UserDefaults::Value(QByteArray(R"(["en-US", 3])"))},
        {"an object", UserDefaults::Value(QByteArray(R"({"en-US": true})"))},
    };
    const QString key = u"ocrRecognitionLanguages"_qs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.setObject(key, c.stored);
        SettingsService reading(store);
        EXPECT_EQ(reading.current().ocrRecognitionLanguages, std::nullopt);
        reading.set(setting::previewVisible, !reading.current().previewVisible);
        EXPECT_EQ(defaults.objectForKey(key), c.stored);
    }
}

} // namespace tulvo::testing
