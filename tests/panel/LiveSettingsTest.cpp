#include "PanelFixture.h"

#include <thread>

#include <gtest/gtest.h>

namespace tulvo::panel_testing {

class LiveSettingsTest : public PanelFixture {};

TEST_F(LiveSettingsTest, PublishingOnTheMainThreadIsImmediateAndFromElsewhereItWaitsForTheMainQueue)
{
    makeModel();
    std::vector<double> seen;
    const auto token = liveSettings->observe([&](const AppSettings& s) { seen.push_back(s.listWidth); });

    AppSettings first = model->settings();
    first.listWidth = 301;
    model->publishLiveSettings(first);
    EXPECT_EQ(liveSettings->settings().listWidth, 301) << "not published before returning";

    AppSettings second = first;
    second.listWidth = 302;
    AppSettings third = first;
    third.listWidth = 303;
    std::thread([&] {
        model->publishLiveSettings(second);
        model->publishLiveSettings(third);
    }).join();
    EXPECT_EQ(liveSettings->settings().listWidth, 301) << "published off the main thread";
    settle();
    EXPECT_EQ(liveSettings->settings().listWidth, 303);
    EXPECT_EQ(seen, (std::vector<double>{301, 302, 303})) << "observers saw the settings out of order";
}

TEST(HistorySnapshotTest, SnapshotsAreEqualFieldByField)
{
    struct Case {
        HistorySnapshot a;
        HistorySnapshot b;
        bool equal;
    };
    const std::vector<Case> cases = {
        {HistorySnapshot::empty(), HistorySnapshot{}, true},
        {HistorySnapshot::empty(), HistorySnapshot{1, 10.0, 1}, false},
        {HistorySnapshot{1, 10.0, 5}, HistorySnapshot{1, 10.0, 5}, true},
        {HistorySnapshot{1, 10.0, 5}, HistorySnapshot{1, 11.0, 5}, false}, // the newest clip was used again
        {HistorySnapshot{1, 10.0, 5}, HistorySnapshot{2, 10.0, 5}, false},
        {HistorySnapshot{1, 10.0, 5}, HistorySnapshot{1, 10.0, 6}, false},
        {HistorySnapshot{std::nullopt, 10.0, 0}, HistorySnapshot{std::nullopt, std::nullopt, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.itemCount << " vs " << c.b.itemCount;
}

} // namespace tulvo::panel_testing
