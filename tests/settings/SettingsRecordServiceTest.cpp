#include "settings/SettingsService.h"

#include "settings/SettingsStore.h"
#include "settings/StoredFieldKinds.h"
#include "settings/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tulvo::testing {

namespace settings_record_service_test {

// Two small records as areas declare them: one with a kept range and a registered default, one plain.
struct ListSettings {
    double width = 340;
    bool previewVisible = true;

    bool operator==(const ListSettings&) const = default;
    static double widthInRange(double value, const double&) { return std::clamp(value, 100.0, 500.0); }
    static std::span<const StoredField<ListSettings>> storedFields()
    {
        using namespace stored_field;
        static const std::vector<StoredField<ListSettings>> fields{
            field<Real, registered>(&ListSettings::width, "test.list.width",
                                    {.onLoad = widthInRange, .onSave = widthInRange}),
            field<Flag, registered>(&ListSettings::previewVisible, "test.list.preview"),
        };
        return fields;
    }
};

struct SoundSettings {
    bool playsSound = false;

    bool operator==(const SoundSettings&) const = default;
    static std::span<const StoredField<SoundSettings>> storedFields()
    {
        static const std::vector<StoredField<SoundSettings>> fields{
            stored_field::field<stored_field::Flag>(&SoundSettings::playsSound, "test.sound")};
        return fields;
    }
};

std::string width(const ListSettings& settings)
{
    return std::to_string(int(settings.width));
}

} // namespace settings_record_service_test

using namespace settings_record_service_test;

class SettingsRecordServiceTest : public ::testing::Test {
protected:
    template <SettingsRecord R> R reloaded() { return SettingsStore(defaults).load<R>(); }

    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(u"settings.json"_qs)};
    SettingsStore store{defaults};
    std::unique_ptr<SettingsService> service = std::make_unique<SettingsService>(store);
};

TEST_F(SettingsRecordServiceTest, ARecordIsLoadedFromTheStoreWhenFirstAskedFor)
{
    EXPECT_FALSE(defaults.objectForKey(u"test.list.preview"_qs)) << "not registered before the record is used";
    store.save(ListSettings{.width = 120, .previewVisible = false});
    defaults.removeObject(u"test.list.preview"_qs);

    EXPECT_EQ(service->current<ListSettings>(), (ListSettings{.width = 120, .previewVisible = true}));
    // Its registered default is seen by every reader of the user defaults from then on.
    EXPECT_EQ(defaults.objectForKey(u"test.list.preview"_qs), UserDefaults::Value(true));
    EXPECT_FALSE(defaults.persistentObjectForKey(u"test.list.preview"_qs));
}

TEST_F(SettingsRecordServiceTest, StoresOverTheSameDefaultsAgree)
{
    const ListSettings first = store.load<ListSettings>();
    SettingsStore(defaults).save(ListSettings{.width = 250, .previewVisible = false});
    EXPECT_NE(first, store.load<ListSettings>()) << "a store keeps nothing of its own";
    EXPECT_EQ(store.load<ListSettings>(), (ListSettings{.width = 250, .previewVisible = false}));
}

TEST_F(SettingsRecordServiceTest, AChangeIsKeptWithinRangeSavedAndToldToTheRecordsSubscribersOnly)
{
    std::vector<std::string> heard;
    Subscription list = service->subscribe<ListSettings>(
        [&](const ListSettings& previous, const ListSettings& current) {
            heard.push_back("list " + width(previous) + "->" + width(current));
        });
    Subscription sound = service->subscribe<SoundSettings>(
        [&](const SoundSettings&, const SoundSettings&) { heard.push_back("sound"); });
    const ListSettings& current = service->current<ListSettings>();

    service->set(&ListSettings::width, 9000);

    EXPECT_EQ(current.width, 500) << "the reference handed out shows the current record";
    EXPECT_EQ(reloaded<ListSettings>().width, 500);
    EXPECT_EQ(heard, std::vector<std::string>{"list 340->500"});

    service->update<SoundSettings>([](SoundSettings& s) { s.playsSound = true; });
    EXPECT_EQ(heard, (std::vector<std::string>{"list 340->500", "sound"}));
    EXPECT_TRUE(reloaded<SoundSettings>().playsSound);
    EXPECT_EQ(reloaded<ListSettings>().width, 500) << "saving one record leaves the others' keys alone";
}

TEST_F(SettingsRecordServiceTest, AnEditThatChangesNothingSavesNothingAndTellsNobody)
{
    int told = 0;
    Subscription list =
        service->subscribe<ListSettings>([&](const ListSettings&, const ListSettings&) { ++told; });
    service->update<ListSettings>([](ListSettings&) {});
    EXPECT_FALSE(defaults.persistentObjectForKey(u"test.list.width"_qs));
    service->set(&ListSettings::width, 700);
    EXPECT_EQ(told, 1);
    // Already as wide as it can be kept: clamping brings it back to what it was.
    service->set(&ListSettings::width, 800);
    EXPECT_EQ(told, 1);
}

TEST_F(SettingsRecordServiceTest, AnUpdateFromInsideARoundWaitsForItsEnd)
{
    std::vector<std::string> events;
    Subscription first = service->subscribe<ListSettings>(
        [&](const ListSettings& previous, const ListSettings& current) {
            events.push_back("first " + width(previous) + "->" + width(current));
            if (current.width == 300) {
                service->update<ListSettings>([](ListSettings& s) { s.width += 10; });
                service->set(&SoundSettings::playsSound, true);
                // Nothing queued is applied before this round has ended.
                events.push_back("current " + width(service->current<ListSettings>()));
            }
        });
    Subscription second = service->subscribe<ListSettings>(
        [&](const ListSettings& previous, const ListSettings& current) {
            events.push_back("second " + width(previous) + "->" + width(current) + " now " +
                             width(service->current<ListSettings>()));
        });
    Subscription sound = service->subscribe<SoundSettings>([&](const SoundSettings&, const SoundSettings& current) {
        events.push_back(std::string("sound ") + (current.playsSound ? "on" : "off") + " width " +
                         width(service->current<ListSettings>()));
    });

    service->set(&ListSettings::width, 300);

    EXPECT_EQ(events, (std::vector<std::string>{
                          "first 340->300",
                          "current 300",
                          "second 340->300 now 300",
                          "first 300->310",
                          "second 300->310 now 310",
                          "sound on width 310",
                      }));
    EXPECT_EQ(reloaded<ListSettings>().width, 310);
    EXPECT_TRUE(reloaded<SoundSettings>().playsSound);
}

TEST_F(SettingsRecordServiceTest, AnEndedSubscriptionHearsNothingMore)
{
    int ended = 0;
    int cancelledMeanwhile = 0;
    int sentinel = 0;
    Subscription gone = service->subscribe<ListSettings>([&](const ListSettings&, const ListSettings&) { ++ended; });
    Subscription cancelled;
    // The second subscriber ends the third one while the round is under way.
    Subscription canceller =
        service->subscribe<ListSettings>([&](const ListSettings&, const ListSettings&) { cancelled.cancel(); });
    cancelled = service->subscribe<ListSettings>(
        [&](const ListSettings&, const ListSettings&) { ++cancelledMeanwhile; });
    Subscription last = service->subscribe<ListSettings>([&](const ListSettings&, const ListSettings&) { ++sentinel; });
    gone = Subscription();

    service->set(&ListSettings::previewVisible, false);

    EXPECT_EQ(sentinel, 1); // the round did reach the subscribers after the ended ones
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(cancelledMeanwhile, 0);
    EXPECT_FALSE(cancelled.isActive());

    // A subscription may outlive the service.
    service.reset();
    last.cancel();
    EXPECT_FALSE(last.isActive());
}

TEST_F(SettingsRecordServiceTest, AServiceEndedDuringARoundTellsNoOneElse)
{
    int afterTheEnd = 0;
    Subscription ender =
        service->subscribe<ListSettings>([&](const ListSettings&, const ListSettings&) { service.reset(); });
    Subscription sentinel =
        service->subscribe<ListSettings>([&](const ListSettings&, const ListSettings&) { ++afterTheEnd; });

    service->set(&ListSettings::width, 200);

    EXPECT_FALSE(service);
    EXPECT_EQ(afterTheEnd, 0);
    EXPECT_EQ(reloaded<ListSettings>().width, 200) << "the change was saved before anyone was told";
}

} // namespace tulvo::testing
