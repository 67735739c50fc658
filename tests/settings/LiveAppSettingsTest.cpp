#include "settings/LiveAppSettings.h"

#include <gtest/gtest.h>

#include <memory>

namespace tulvo::testing {

class LiveAppSettingsTest : public ::testing::Test {
protected:
    static AppSettings withHistoryLimit(std::int64_t limit)
    {
        AppSettings settings = AppSettings::defaults();
        settings.historyLimit = limit;
        return settings;
    }

    LiveAppSettings live{AppSettings::defaults()};
    std::vector<QString> calls;
};

TEST_F(LiveAppSettingsTest, HandlersRunInRegistrationOrderOnEachChangeOnly)
{
    auto first =
        live.observe([this](const AppSettings& s) { calls.push_back(u"first %1"_qs.arg(s.historyLimit)); });
    auto second =
        live.observe([this](const AppSettings& s) { calls.push_back(u"second %1"_qs.arg(s.historyLimit)); });
    EXPECT_TRUE(calls.empty()); // not called when registered

    live.update(withHistoryLimit(100));
    EXPECT_EQ(live.settings().historyLimit, 100);
    live.update(withHistoryLimit(100)); // equal: nothing happens
    live.update(withHistoryLimit(500));
    EXPECT_EQ(calls,
              (std::vector<QString>{u"first 100"_qs, u"second 100"_qs, u"first 500"_qs, u"second 500"_qs}));
}

TEST_F(LiveAppSettingsTest, SignalCarriesEachNewRecord)
{
    std::vector<AppSettings> emitted;
    QObject::connect(&live, &LiveAppSettings::settingsChanged,
                     [&](const AppSettings& settings) { emitted.push_back(settings); });
    live.update(AppSettings::defaults());
    EXPECT_TRUE(emitted.empty());
    live.update(withHistoryLimit(2000));
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0], withHistoryLimit(2000));
}

TEST_F(LiveAppSettingsTest, DestroyingTheTokenEndsTheRegistration)
{
    {
        auto token = live.observe([this](const AppSettings&) { calls.push_back(u"gone"_qs); });
    }
    auto reset = live.observe([this](const AppSettings&) { calls.push_back(u"reset"_qs); });
    reset.reset();
    EXPECT_TRUE(reset.id().isNull());
    live.update(withHistoryLimit(100));
    EXPECT_TRUE(calls.empty());
}

TEST_F(LiveAppSettingsTest, AMovedTokenKeepsTheRegistration)
{
    LiveAppSettings::ObservationToken kept;
    {
        auto token = live.observe([this](const AppSettings&) { calls.push_back(u"kept"_qs); });
        kept = std::move(token);
    }
    live.update(withHistoryLimit(100));
    EXPECT_EQ(calls, std::vector<QString>{u"kept"_qs});
    // Assigning over a token ends the registration it held.
    kept = live.observe([](const AppSettings&) {});
    live.update(withHistoryLimit(500));
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(LiveAppSettingsTest, AHandlerRegisteredDuringAnUpdateWaitsForTheNext)
{
    LiveAppSettings::ObservationToken late;
    auto first = live.observe([&](const AppSettings&) {
        calls.push_back(u"first"_qs);
        if (late.id().isNull())
            late = live.observe([this](const AppSettings&) { calls.push_back(u"late"_qs); });
    });
    live.update(withHistoryLimit(100));
    EXPECT_EQ(calls, std::vector<QString>{u"first"_qs});
    live.update(withHistoryLimit(500));
    EXPECT_EQ(calls, (std::vector<QString>{u"first"_qs, u"first"_qs, u"late"_qs}));
}

TEST_F(LiveAppSettingsTest, AHandlerThatDropsItsOwnTokenRunsOnceForThatUpdate)
{
    auto self = std::make_unique<LiveAppSettings::ObservationToken>();
    *self = live.observe([&](const AppSettings&) {
        calls.push_back(u"self"_qs);
        self.reset(); // destroys the token, and with it this registration
    });
    auto after = live.observe([this](const AppSettings&) { calls.push_back(u"after"_qs); });
    live.update(withHistoryLimit(100));
    live.update(withHistoryLimit(500));
    EXPECT_EQ(calls, (std::vector<QString>{u"self"_qs, u"after"_qs, u"after"_qs}));
}

TEST_F(LiveAppSettingsTest, ACancellationDuringAnUpdateTakesEffectFromTheNext)
{
    LiveAppSettings::ObservationToken second;
    auto first = live.observe([&](const AppSettings&) {
        calls.push_back(u"first"_qs);
        second.reset();
    });
    second = live.observe([this](const AppSettings&) { calls.push_back(u"second"_qs); });
    live.update(withHistoryLimit(100));
    live.update(withHistoryLimit(500));
    EXPECT_EQ(calls, (std::vector<QString>{u"first"_qs, u"second"_qs, u"first"_qs}));
}

TEST_F(LiveAppSettingsTest, ATokenMayOutliveItsInstance)
{
    auto other = std::make_unique<LiveAppSettings>(AppSettings::defaults());
    auto token = other->observe([](const AppSettings&) {});
    other.reset();
    token.reset(); // nothing left to remove from; must not touch the destroyed instance
    EXPECT_TRUE(token.id().isNull());
}

TEST_F(LiveAppSettingsTest, SeparateInstancesShareNothing)
{
    LiveAppSettings other(withHistoryLimit(100));
    auto token = other.observe([this](const AppSettings&) { calls.push_back(u"other"_qs); });
    live.update(withHistoryLimit(500));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(other.settings().historyLimit, 100);
}

} // namespace tulvo::testing
