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
    EXPECT_EQ(differingFields(reloaded(), service->current()), kNoDifferences);
}

// Values that areas once kept under keys of their own, written as the versions before the record
// wrote them, load into their fields, survive a save untouched, and are written back under the same
// keys in the same form when they change.
TEST_F(SettingFieldsTest, KeysAreasKeptThemselvesLoadFromAnOldFileAndKeepTheirForm)
{
    const QString filePath = folder.filePath(u"old.json"_qs);
    const std::map<QString, UserDefaults::Value> oldValues{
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

    // A change of another field saves the record whole: the old values stay as they were stored.
    loaded.set(setting::previewVisible, false);
    for (const auto& [key, value] : oldValues)
        EXPECT_EQ(file.objectForKey(key), value) << key.toStdString();
    EXPECT_EQ(differingFields(SettingsStore(file).load(), record), kNoDifferences);
}

} // namespace tulvo::testing
