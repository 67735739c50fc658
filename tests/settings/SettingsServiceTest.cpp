#include "settings/SettingsService.h"

#include "AppSettingsTesting.h"
#include "SettingsServiceFixture.h"
#include "settings/SettingsStore.h"
#include "settings/StoredFieldKinds.h"
#include "settings/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tulvo::testing {

// An area's record beside the legacy groups, for the rounds they share.
struct ChimeSettings {
    bool on = false;
    bool operator==(const ChimeSettings&) const = default;
    static std::span<const StoredField<ChimeSettings>> storedFields()
    {
        static const std::vector<StoredField<ChimeSettings>> fields{
            stored_field::field<stored_field::Flag>(&ChimeSettings::on, "test.chime")};
        return fields;
    }
};

class SettingsServiceTest : public SettingsServiceFixture {};

TEST_F(SettingsServiceTest, AChangeOfAGroupsFieldsIsSavedAndTellsOnlyThatGroup)
{
    followEveryGroup();
    const AppSettings changed = changedRecord();
    // The edits below set the other groups' fields to their defaults, which they have now.
    ASSERT_EQ(differingFields(service->current(), AppSettings::defaults()), kNoDifferences);
    int changedGroups = 0;
    for (const SettingsGroup group : allCases<SettingsGroup>()) {
        SCOPED_TRACE(rawName(group).toStdString());
        // A group whose fields all keep their defaults in the changed record has nothing to change.
        const auto descriptors = SettingsService::descriptors(group);
        if (std::ranges::all_of(descriptors, [&](const SettingsStore::Field& field) {
                return field.equal(changed, service->current());
            }))
            continue;
        ++changedGroups;
        heard.clear();
        // The group's fields take their changed values; the others keep theirs.
        service->update(group, [&](AppSettings& settings) {
            settings = changed;
            for (const SettingsStore::Field& other : SettingsStore::fields())
                if (other.group != group) other.assignDefault(settings);
        });
        EXPECT_EQ(heard, std::vector{group});
        const AppSettings saved = reloaded();
        for (const SettingsStore::Field& field : SettingsService::descriptors(group)) {
            EXPECT_TRUE(field.equal(service->current(), changed)) << field.name;
            EXPECT_TRUE(field.equal(saved, changed)) << field.name;
        }

        // And back to the defaults: again a change of this group alone.
        heard.clear();
        service->update(group, [group](AppSettings& settings) {
            for (const SettingsStore::Field& field : SettingsService::descriptors(group))
                field.assignDefault(settings);
        });
        EXPECT_EQ(heard, std::vector{group});
        EXPECT_EQ(differingFields(service->current(), AppSettings::defaults()), kNoDifferences);
    }
    EXPECT_GE(changedGroups, int(allCases<SettingsGroup>().size()) - 1);
}

TEST_F(SettingsServiceTest, EachGroupListsItsDescriptorsAndEveryFieldHasOneGroup)
{
    std::map<std::string, int> seen;
    for (const SettingsGroup group : allCases<SettingsGroup>()) {
        EXPECT_FALSE(SettingsService::descriptors(group).empty()) << rawName(group).toStdString();
        for (const SettingsStore::Field& field : SettingsService::descriptors(group)) {
            EXPECT_EQ(field.group, group) << field.name;
            ++seen[field.name];
        }
    }
    EXPECT_EQ(seen.size(), SettingsStore::fields().size());
    for (const auto& [name, count] : seen)
        EXPECT_EQ(count, 1) << name;
}

TEST_F(SettingsServiceTest, ChangesAreKeptWithinRangeAsASaveAndALoadWouldKeepThem)
{
    struct Case {
        const char* name;
        SettingsGroup group;
        std::function<void(AppSettings&)> edit;
        std::function<bool(const AppSettings&)> kept;
    };
    const Case cases[] = {
        {"a bar too high", SettingsGroup::panel, [](AppSettings& s) { s.barHeight = 9000; },
         [](const AppSettings& s) { return s.barHeight == AppSettings::barHeightRange.upper; }},
        {"a bar below zero", SettingsGroup::panel, [](AppSettings& s) { s.barHeight = -5; },
         [](const AppSettings& s) { return s.barHeight == AppSettings::barHeightRange.lower; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service->update(c.group, c.edit);
        EXPECT_TRUE(c.kept(service->current()));
        EXPECT_EQ(differingFields(reloaded(), service->current()), kNoDifferences);
    }
}

TEST_F(SettingsServiceTest, AnEditThatChangesNothingTellsNobody)
{
    followEveryGroup();
    service->update(SettingsGroup::panel, [](AppSettings&) {});
    EXPECT_TRUE(heard.empty());
    service->update(SettingsGroup::panel, [](AppSettings& s) { s.barHeight = 9000; });
    EXPECT_EQ(heard, std::vector{SettingsGroup::panel});
    // The bar is already as high as it can be kept: clamping brings it back to what it was.
    heard.clear();
    service->update(SettingsGroup::panel, [](AppSettings& s) { s.barHeight = 10000; });
    EXPECT_TRUE(heard.empty());
}

TEST_F(SettingsServiceTest, AnUpdateFromInsideARoundWaitsForItsEnd)
{
    std::vector<std::string> events;
    const auto width = [](const AppSettings& s) { return std::to_string(int(s.listWidth)); };
    Subscription first = service->subscribe(
        SettingsGroup::panel, [&](const AppSettings& previous, const AppSettings& current) {
            events.push_back("first " + width(previous) + "->" + width(current));
            if (current.listWidth == 300) {
                service->update(SettingsGroup::panel, [](AppSettings& s) { s.listWidth = 310; });
                service->set(&ChimeSettings::on, true);
                // Nothing queued is applied before this round has ended.
                events.push_back("current " + width(service->current()));
            }
        });
    Subscription second = service->subscribe(
        SettingsGroup::panel, [&](const AppSettings& previous, const AppSettings& current) {
            events.push_back("second " + width(previous) + "->" + width(current) + " now " +
                             width(service->current()));
        });
    Subscription chime =
        service->subscribe<ChimeSettings>([&](const ChimeSettings&, const ChimeSettings& current) {
            events.push_back(std::string("chime ") + (current.on ? "on" : "off") + " width " +
                             width(service->current()));
        });

    service->update(SettingsGroup::panel, [](AppSettings& s) { s.listWidth = 300; });

    EXPECT_EQ(events, (std::vector<std::string>{
                          "first 340->300",
                          "current 300",
                          "second 340->300 now 300",
                          "first 300->310",
                          "second 300->310 now 310",
                          "chime on width 310",
                      }));
    EXPECT_EQ(reloaded().listWidth, 310);
    EXPECT_TRUE(SettingsStore(defaults).load<ChimeSettings>().on);
}

TEST_F(SettingsServiceTest, AnEndedSubscriptionHearsNothingMore)
{
    int ended = 0;
    int cancelledMeanwhile = 0;
    int sentinel = 0;
    Subscription gone =
        service->subscribe(SettingsGroup::panel, [&](const AppSettings&, const AppSettings&) { ++ended; });
    Subscription cancelled;
    // The first subscriber ends the third one while the round is under way.
    Subscription canceller = service->subscribe(
        SettingsGroup::panel, [&](const AppSettings&, const AppSettings&) { cancelled.cancel(); });
    cancelled = service->subscribe(SettingsGroup::panel,
                                   [&](const AppSettings&, const AppSettings&) { ++cancelledMeanwhile; });
    Subscription last =
        service->subscribe(SettingsGroup::panel, [&](const AppSettings&, const AppSettings&) { ++sentinel; });
    gone = Subscription();

    service->update(SettingsGroup::panel, [](AppSettings& s) { s.previewVisible = !s.previewVisible; });

    EXPECT_EQ(sentinel, 1); // the round did reach the subscribers after the ended ones
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(cancelledMeanwhile, 0);
    EXPECT_FALSE(cancelled.isActive());

    // A subscription may outlive the service.
    service.reset();
    last.cancel();
    EXPECT_FALSE(last.isActive());
}

TEST_F(SettingsServiceTest, StartsFromTheStoredRecord)
{
    AppSettings stored = AppSettings::defaults();
    stored.listWidth = 301;
    stored.previewVisible = false;
    store.save(stored);
    SettingsService loaded(store);
    EXPECT_EQ(differingFields(loaded.current(), stored), kNoDifferences);
}

} // namespace tulvo::testing
