#include "history/HistorySettings.h"

#include "fakes/SettingsRig.h"
#include "fakes/WrittenSettingsFile.h"
#include "history/HistoryRetentionSetting.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tulvo::history_settings_testing {

using settings_testing::SettingsRig;

TEST(HistorySettingsTest, KeepsEveryClipForeverUntilTheUserChooses)
{
    SettingsRig rig;
    EXPECT_EQ(rig.service->current<HistorySettings>(), (HistorySettings{.limit = 0, .retentionDays = 0}));
    // Both defaults are registered, so every reader of the user defaults sees them.
    EXPECT_EQ(rig.defaults->objectForKey(u"historyLimit"_qs), UserDefaults::Value(std::int64_t{0}));
    EXPECT_EQ(rig.defaults->objectForKey(u"retentionDays"_qs), UserDefaults::Value(std::int64_t{0}));
}

TEST(HistorySettingsTest, StoredValuesOfAnyKindReadAsIntegers)
{
    struct Case {
        const char* name;
        const char* key;
        std::optional<UserDefaults::Value> stored;
        HistorySettings expected;
    };
    const Case cases[] = {
        {"nothing stored", "historyLimit", std::nullopt, {}},
        {"history limit as text", "historyLimit", UserDefaults::Value(u"500"_qs), {500, 0}},
        {"history limit as integer", "historyLimit", UserDefaults::Value(std::int64_t{2000}), {2000, 0}},
        {"history limit as a decimal", "historyLimit", UserDefaults::Value(100.0), {100, 0}},
        {"days as text", "retentionDays", UserDefaults::Value(u"7"_qs), {0, 7}},
        {"days as a Boolean", "retentionDays", UserDefaults::Value(true), {0, 1}},
        {"days as text that is no number", "retentionDays", UserDefaults::Value(u"week"_qs), {}},
    };
    for (const Case& c : cases) {
        SettingsRig rig;
        if (c.stored) rig.defaults->setObject(QString::fromLatin1(c.key), *c.stored);
        rig.reopen();
        EXPECT_EQ(rig.service->current<HistorySettings>(), c.expected) << c.name;
    }
}

TEST(HistorySettingsTest, ASaveStoresBothAsIntegersAndALoadGivesThemBack)
{
    SettingsRig rig;
    const HistorySettings changed{.limit = 500, .retentionDays = 30};
    rig.service->update<HistorySettings>([&](HistorySettings& settings) { settings = changed; });
    const UserDefaults file = rig.reread();
    EXPECT_EQ(file.objectForKey(u"historyLimit"_qs), UserDefaults::Value(std::int64_t{500}));
    EXPECT_EQ(file.objectForKey(u"retentionDays"_qs), UserDefaults::Value(std::int64_t{30}));
    EXPECT_EQ(rig.reloaded<HistorySettings>(), changed);
}

TEST(HistorySettingsTest, ReadsTheFileTheProgramWroteBefore)
{
    testing::WrittenSettingsFile file;
    EXPECT_EQ(file.load<HistorySettings>(), (HistorySettings{.limit = 500, .retentionDays = 30}));
}

TEST(HistorySettingsTest, RetentionPolicyFromLimits)
{
    struct Case {
        std::int64_t limit;
        std::int64_t retentionDays;
        RetentionPolicy::Count count;
        RetentionPolicy::Age age;
    };
    using C = RetentionPolicy::Count;
    using A = RetentionPolicy::Age;
    const Case cases[] = {
        {100, 7, C::n100, A::d7},
        {500, 30, C::n500, A::d30},
        {2000, 90, C::n2000, A::d90},
        {0, 0, C::unlimited, A::forever},
        {1000, 1, C::unlimited, A::forever},
        {-100, -7, C::unlimited, A::forever},
    };
    for (const Case& c : cases) {
        const HistorySettings settings{.limit = c.limit, .retentionDays = c.retentionDays};
        EXPECT_EQ(settings.retentionPolicy(),
                  (RetentionPolicy{c.count, c.age, RetentionPolicy::kDefaultAttachmentByteCap}))
            << c.limit << " " << c.retentionDays;
    }
}

TEST(HistorySettingsTest, ARetentionSetElsewhereChangesOnlyTheFieldsThatDiffer)
{
    SettingsRig rig;
    std::vector<HistorySettings> heard;
    const Subscription followed = rig.service->subscribe<HistorySettings>(
        [&](const HistorySettings&, const HistorySettings& current) { heard.push_back(current); });

    HistoryRetentionSetting::apply(*rig.service, 500, 30);
    EXPECT_EQ(heard, (std::vector<HistorySettings>{{500, 0}, {500, 30}}));

    heard.clear();
    HistoryRetentionSetting::apply(*rig.service, 500, 30);
    EXPECT_TRUE(heard.empty());

    HistoryRetentionSetting::apply(*rig.service, 500, 7);
    EXPECT_EQ(heard, (std::vector<HistorySettings>{{.limit = 500, .retentionDays = 7}}));
    EXPECT_EQ(rig.reloaded<HistorySettings>(), (HistorySettings{.limit = 500, .retentionDays = 7}));
}

} // namespace tulvo::history_settings_testing
