#include "sync/SyncModule.h"

#include "sync/SyncTestRig.h"

#include <gtest/gtest.h>

namespace tulvo::sync_module_testing {

using sync_testing::RecordingSyncEngine;

// The fixture is the panel the sync attaches itself to.
class SyncModuleTest : public ::testing::Test, public sync_testing::SyncTestRig, public SyncPanel {
protected:
    std::unique_ptr<SyncModule> make(SyncPanel* panel)
    {
        return std::make_unique<SyncModule>(SyncModule::Deps{
            .clock = clock,
            .mainQueue = mainQueue,
            .localization = *texts,
            .settings = service,
            .engine = engine,
            .panel = panel,
        });
    }

    // SyncPanel
    void attachSync(PanelSyncing* sync) override { attached.push_back(sync); }
    void assignRemoteCategories(const std::vector<FilterCategory>&) override {}
    void setSyncStatusEnabled(bool) override {}
    void refreshSyncSituations() override {}
    void setAutoUploadProgress(std::int64_t, std::optional<double>) override {}

    std::vector<PanelSyncing*> attached;
};

TEST_F(SyncModuleTest, RunsAttachedToThePanelOnlyBetweenStartAndStop)
{
    std::unique_ptr<SyncModule> sync = make(this);
    EXPECT_TRUE(attached.empty());
    EXPECT_EQ(sync->wiring(), nullptr);
    sync->start();
    ASSERT_NE(sync->wiring(), nullptr);
    sync->stop();
    EXPECT_EQ(sync->wiring(), nullptr);
    EXPECT_EQ(attached, (std::vector<PanelSyncing*>{sync.get(), nullptr}));
    // Stopped twice is stopped once.
    sync->stop();
    EXPECT_EQ(attached.size(), 2u);
}

TEST_F(SyncModuleTest, PanelOpeningsStartASyncRunAtMostOnceAMinute)
{
    std::unique_ptr<SyncModule> sync = make(this);
    // Not running: an opening starts nothing.
    sync->panelWillOpen();
    mainQueue->runPending();
    EXPECT_EQ(engine->syncRuns, 0);

    sync->start();
    sync->panelWillOpen();
    // Opening does not wait for the run.
    EXPECT_EQ(engine->syncRuns, 0);
    mainQueue->runPending();
    EXPECT_EQ(engine->syncRuns, 1);

    clock->advance(SyncModule::kPanelSyncKickIntervalSeconds);
    sync->panelWillOpen();
    mainQueue->runPending();
    EXPECT_EQ(engine->syncRuns, 1);

    clock->advance(1);
    sync->panelWillOpen();
    mainQueue->runPending();
    EXPECT_EQ(engine->syncRuns, 2);
}

TEST_F(SyncModuleTest, ARunAskedForJustBeforeStopIsDropped)
{
    std::unique_ptr<SyncModule> sync = make(nullptr);
    sync->start();
    sync->panelWillOpen();
    sync.reset();
    mainQueue->runPending();
    EXPECT_EQ(engine->syncRuns, 0);
}

} // namespace tulvo::sync_module_testing
