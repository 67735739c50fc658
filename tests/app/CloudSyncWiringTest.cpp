// What another computer changed, over the real application graph and an engine that records what it
// is asked: a category it made reaches the panel's settings and a retention policy the history's,
// and neither is sent back to the cloud.

#include "AppGraphFixture.h"
#include "AppModules.h"
#include "history/HistorySettings.h"
#include "panel/PanelSettings.h"
#include "sync/RecordingSyncEngine.h"
#include "sync/SyncEngine.h"
#include "sync/SyncSettings.h"

#include <algorithm>

namespace tulvo::testing {

class CloudSyncWiringTest : public AppGraphTest {
protected:
    // Launches with sync on over `engine`.
    void launchSyncing()
    {
        settings_testing::storeRecord<SyncSettings>(defaults,
                                                    [](SyncSettings& settings) { settings.enabled = true; });
        syncEngine = engine;
        launch();
        ASSERT_TRUE(reports.isEmpty()) << reports.join(u'\n').toStdString();
        ASSERT_EQ(syncEngineOf(*delegate), engine.get());
        ASSERT_TRUE(engine->onCategory);
        ASSERT_TRUE(engine->onPolicy);
    }

    bool hasCategory(const QString& id) const
    {
        return std::ranges::any_of(delegate->settingsService().current<PanelSettings>().categories,
                                   [&id](const FilterCategory& category) { return category.id == id; });
    }

    std::shared_ptr<sync_testing::RecordingSyncEngine> engine =
        std::make_shared<sync_testing::RecordingSyncEngine>();
};

TEST_F(CloudSyncWiringTest, AReceivedCategoryReachesThePanelAndIsNotSentBack)
{
    launchSyncing();
    ASSERT_NE(viewModelOf(*delegate), nullptr);
    engine->published.clear();

    engine->onCategory(SyncedCategory{u"REMOTE-ID"_qs, u"Recipes"_qs, u"cart"_qs, std::nullopt, 100});
    ASSERT_TRUE(driveUntil([&] { return hasCategory(u"REMOTE-ID"_qs); }));
    const auto received = std::ranges::find(delegate->settingsService().current<PanelSettings>().categories,
                                            u"REMOTE-ID"_qs, &FilterCategory::id);
    EXPECT_EQ(received->name, u"Recipes"_qs);
    EXPECT_TRUE(received->isManual());
    // The panel would report a change it made itself at once, and the sync publish it at once.
    EXPECT_TRUE(engine->published.empty());
}

TEST_F(CloudSyncWiringTest, AReceivedPolicyReachesTheHistoryAndIsNotSentBack)
{
    launchSyncing();
    const int publishesBefore = engine->policyPublishes;

    engine->onPolicy(SyncedPolicy{u"30"_qs, u"500"_qs, 0});
    ASSERT_TRUE(driveUntil([&] {
        const HistorySettings& history = delegate->settingsService().current<HistorySettings>();
        return history.limit == 500 && history.retentionDays == 30;
    }));

    // A change made here afterwards is published; the received one, had it gone back, would have
    // been published before it.
    delegate->settingsService().set(&HistorySettings::limit, 2000);
    ASSERT_TRUE(driveUntil([&] { return engine->policyPublishes > publishesBefore; }));
    EXPECT_EQ(engine->policyPublishes, publishesBefore + 1);
    ASSERT_TRUE(engine->cloudPolicy.has_value());
    EXPECT_EQ(engine->cloudPolicy->retentionCountRaw, u"2000"_qs);
    EXPECT_EQ(engine->cloudPolicy->retentionAgeRaw, u"30"_qs);
}

} // namespace tulvo::testing
