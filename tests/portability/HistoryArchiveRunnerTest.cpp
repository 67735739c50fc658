#include "HistoryArchiveFixture.h"

#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"
#include "portability/HistoryArchiveRunner.h"

#include <QFileInfo>

#include <string>
#include <vector>

namespace tulvo::testing {
namespace history_archive_runner_test {

class HistoryArchiveRunnerTest : public HistoryArchiveFixture {
protected:
    void SetUp() override
    {
        HistoryArchiveFixture::SetUp();
        for (const char* text : {"one", "two", "three"}) {
            clock->advance(1);
            ASSERT_TRUE(
                source.store->ingest(ClipBuilder::text(QString::fromUtf8(text)).capturedAt(clock->now())));
        }
    }

    // What reached the main thread, in order.
    std::vector<std::string> events;

    HistoryArchiveRunner::ProgressHandler recordProgress()
    {
        return [this](std::int64_t done, std::int64_t total) {
            events.push_back("progress " + std::to_string(done) + "/" + std::to_string(total));
        };
    }

    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<ManualMainQueue> mainQueue =
        std::make_shared<ManualMainQueue>(std::make_shared<ManualClock>());
};

// The work runs on the executor; the main thread gets the newest progress once, then the result.
TEST_F(HistoryArchiveRunnerTest, ProgressIsCoalescedAndComesBeforeTheResult)
{
    HistoryArchiveRunner runner(executor, mainQueue);
    runner.runExport(HistoryExporter(source.store, 2), archivePath(), HistoryExportFilter::all(),
                     std::nullopt, recordProgress(), [this](auto result) {
                         ASSERT_TRUE(result.has_value());
                         events.push_back("exported " + std::to_string(result->itemCount));
                     });
    mainQueue->runPending();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(executor->runAll(), 1);
    mainQueue->runPending();
    EXPECT_EQ(events, (std::vector<std::string>{"progress 3/3", "exported 3"}));

    events.clear();
    runner.runImport(HistoryImporter(target.store), archivePath(), std::nullopt, recordProgress(),
                     [this](auto result) {
                         ASSERT_TRUE(result.has_value());
                         events.push_back("imported " + std::to_string(result->inserted));
                     });
    EXPECT_EQ(executor->runAll(), 1);
    mainQueue->runPending();
    EXPECT_EQ(events, (std::vector<std::string>{"progress 3/3", "imported 3"}));
}

TEST_F(HistoryArchiveRunnerTest, ACancelledRunFinishesAsCancelledAndLaterRunsStartAfresh)
{
    HistoryArchiveRunner runner(executor, mainQueue);
    std::optional<bool> cancelled;
    runner.runExport(HistoryExporter(source.store, 2), archivePath(), HistoryExportFilter::all(),
                     std::nullopt, {},
                     [&](auto result) { cancelled = !result && result.error().isCancelled(); });
    runner.cancel();
    executor->runAll();
    mainQueue->runPending();
    EXPECT_EQ(cancelled, true);
    EXPECT_FALSE(QFileInfo::exists(archivePath()));

    std::optional<std::int64_t> exported;
    runner.runExport(HistoryExporter(source.store, 2), archivePath(), HistoryExportFilter::all(),
                     std::nullopt, {}, [&](auto result) { exported = result ? result->itemCount : -1; });
    executor->runAll();
    mainQueue->runPending();
    EXPECT_EQ(exported, 3);
}

// Once the runner is gone its callbacks never come, though work it handed out has finished.
TEST_F(HistoryArchiveRunnerTest, NoCallbackArrivesAfterTheRunnerIsGone)
{
    ASSERT_TRUE(exportSource().has_value());
    bool called = false;
    {
        HistoryArchiveRunner runner(executor, mainQueue);
        runner.runImport(
            HistoryImporter(target.store), archivePath(), std::nullopt,
            [&](std::int64_t, std::int64_t) { called = true; }, [&](auto) { called = true; });
        EXPECT_EQ(executor->runAll(), 1); // done; its reports wait on the main queue
    }
    mainQueue->runPending();
    EXPECT_EQ(target.clips().size(), 3u);
    EXPECT_FALSE(called);
}

// Going away also asks work not yet finished to stop.
TEST_F(HistoryArchiveRunnerTest, TheRunnerGoingAwayStopsItsRuns)
{
    ASSERT_TRUE(exportSource().has_value());
    {
        HistoryArchiveRunner runner(executor, mainQueue);
        runner.runImport(HistoryImporter(target.store), archivePath(), std::nullopt, {}, {});
    }
    EXPECT_EQ(executor->runAll(), 1);
    EXPECT_TRUE(target.clips().empty());
}

} // namespace history_archive_runner_test
} // namespace tulvo::testing
