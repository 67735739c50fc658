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
        toChanged(setting::panelDisplayMode),
        toChanged(setting::windowWidth),
        toChanged(setting::openPanelHotkey),
        toChanged(setting::recordingCameraDeviceID),
        toChanged(setting::textExpansionPrefix),
        toChanged(setting::screenshotLoupeZoom),
        toChanged(setting::annotationStyleDefaults),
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
    service->set(setting::panelDisplayMode, changed.panelDisplayMode);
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
    const std::map<QString, UserDefaults::Value> oldValues{
        {u"syncPublishedCategories"_qs, UserDefaults::Value(QByteArray(R"([{"id":"a","published":true}])"))},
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
    EXPECT_EQ(record.syncPublishedCategories, QByteArray(R"([{"id":"a","published":true}])"));

    // A change of another field saves the record whole: the old values stay as they were stored.
    loaded.set(setting::previewVisible, false);
    for (const auto& [key, value] : oldValues)
        EXPECT_EQ(file.objectForKey(key), value) << key.toStdString();
    EXPECT_EQ(differingFields(SettingsStore(file).load(), record), kNoDifferences);
}

} // namespace tulvo::testing
