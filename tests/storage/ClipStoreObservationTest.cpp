#include "DiagnosticLines.h"
#include "StoreFixture.h"
#include "storage/ClipSyncBookkeeping.h"

#include "fakes/ManualExecutor.h"
#include "fakes/ManualMainQueue.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace tulvo::testing {

namespace observation_test {

// Long enough for any real delivery; only reached when a page is missing.
constexpr double kDeliveryTimeout = 10.0;

std::vector<std::int64_t> idsOf(const ClipPage& page)
{
    std::vector<std::int64_t> ids;
    for (const ClipItem& item : page.items)
        ids.push_back(item.id);
    return ids;
}

} // namespace observation_test

class ClipStoreObservationTest : public StoreFixture {
protected:
    AsyncStream<ClipPage> observeAll(int limit = 200)
    {
        return store->observe(SearchQuery::empty(), std::nullopt, false, limit);
    }

    static ClipPage nextPage(AsyncStream<ClipPage>& stream)
    {
        auto page = stream.nextFor(observation_test::kDeliveryTimeout);
        EXPECT_TRUE(page.has_value()) << "no page delivered";
        return page ? *page : ClipPage{};
    }

    // A failed observation ends on its own thread, which lets go of the database a moment later;
    // wait for that before the folder is removed.
    void releaseDatabase()
    {
        std::weak_ptr<db::Pool> released = pool;
        store.reset();
        pool.reset();
        // The last connection to close removes the write-ahead log.
        const QString log = databasePath() + QStringLiteral("-wal");
        for (int i = 0; i < 1000 && (!released.expired() || QFile::exists(log)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(released.expired());
    }
};

TEST_F(ClipStoreObservationTest, AnEmptyHistoryStartsWithAnEmptyPage)
{
    auto stream = observeAll();
    EXPECT_EQ(nextPage(stream), ClipPage::empty());
}

TEST_F(ClipStoreObservationTest, ALimitOfZeroGivesEmptyPagesWithoutCursor)
{
    ingestText(QStringLiteral("a"), kStartTime);
    auto stream = observeAll(0);
    EXPECT_EQ(nextPage(stream), ClipPage::empty());
    ingestText(QStringLiteral("b"), kStartTime + 1);
    EXPECT_EQ(nextPage(stream), ClipPage::empty());
}

TEST_F(ClipStoreObservationTest, AFullFirstPageCarriesACursorEvenWithoutMoreClips)
{
    const ClipItem older = ingestText(QStringLiteral("older"), kStartTime);
    const ClipItem newer = ingestText(QStringLiteral("newer"), kStartTime + 1);

    auto full = observeAll(2);
    const ClipPage page = nextPage(full);
    EXPECT_EQ(observation_test::idsOf(page), (std::vector<std::int64_t>{newer.id, older.id}));
    ASSERT_TRUE(page.next.has_value());
    EXPECT_EQ(*page.next, (ClipPage::Cursor{older.lastUsedAt, older.id, 0}));
    auto rest = store->page(SearchQuery::empty(), std::nullopt, false, 2, page.next);
    ASSERT_TRUE(rest.has_value());
    EXPECT_EQ(*rest, ClipPage::empty());

    auto roomy = observeAll(3);
    EXPECT_EQ(nextPage(roomy).next, std::nullopt);
}

TEST_F(ClipStoreObservationTest, EveryChangeOfTheHistoryDeliversAFreshPage)
{
    const ClipItem first = ingestText(QStringLiteral("first"), kStartTime);
    auto stream = observeAll();
    EXPECT_EQ(observation_test::idsOf(nextPage(stream)), std::vector<std::int64_t>{first.id});

    const ClipItem second = ingestText(QStringLiteral("second"), kStartTime + 1);
    EXPECT_EQ(observation_test::idsOf(nextPage(stream)), (std::vector<std::int64_t>{second.id, first.id}));

    ASSERT_TRUE(store->softDelete({second.id}).has_value());
    EXPECT_EQ(observation_test::idsOf(nextPage(stream)), std::vector<std::int64_t>{first.id});

    ASSERT_TRUE(store->restore({second.id}).has_value());
    EXPECT_EQ(observation_test::idsOf(nextPage(stream)), (std::vector<std::int64_t>{second.id, first.id}));

    ASSERT_TRUE(store->setCustomTitle(first.id, QStringLiteral("Titled")).has_value());
    const ClipPage edited = nextPage(stream);
    ASSERT_EQ(edited.items.size(), 2u);
    EXPECT_EQ(edited.items[1].customTitle, QStringLiteral("Titled"));
}

TEST_F(ClipStoreObservationTest, WritesOutsideTheReadDeliverNothingWhileTouchesOfItRepeatThePage)
{
    const ClipItem first = ingestText(QStringLiteral("a"), kStartTime);
    auto stream = observeAll();
    EXPECT_EQ(observation_test::idsOf(nextPage(stream)), std::vector<std::int64_t>{first.id});

    ASSERT_TRUE(clipstore::saveCKSystemFields(*pool, {{QStringLiteral("record"), "fields"}}).has_value());
    exec("INSERT INTO sync_pending_delete (record_name) VALUES ('gone')");
    exec("INSERT INTO sync_meta (key, value) VALUES ('k', 'v')");
    // The sentinel: the page of a new clip comes next, so the writes before it delivered nothing.
    const ClipItem sentinel = ingestText(QStringLiteral("sentinel"), kStartTime + 1);
    const ClipPage withSentinel = nextPage(stream);
    EXPECT_EQ(observation_test::idsOf(withSentinel), (std::vector<std::int64_t>{sentinel.id, first.id}));

    // A write to a column the page reads, leaving every value as it was: the same page again.
    exec("UPDATE clip_item SET preview = preview");
    EXPECT_EQ(nextPage(stream), withSentinel);
}

TEST_F(ClipStoreObservationTest, TheQueryAndCategoryOfTheObservationApply)
{
    const ClipItem image = *store->ingest(
        ClipBuilder::data(UTI::png, QByteArray("png bytes"), ClipKind::image).capturedAt(kStartTime));
    const ClipItem text = ingestText(QStringLiteral("needle in text"), kStartTime + 1);

    CategoryRule images;
    images.predicates = {CategoryPredicate::kind({ClipKind::image})};
    auto imageStream = store->observe(SearchQuery::empty(), images, false, 200);
    EXPECT_EQ(observation_test::idsOf(nextPage(imageStream)), std::vector<std::int64_t>{image.id});

    auto searchStream = store->observe(SearchQueryParser::parse(u"needle"), std::nullopt, false, 200);
    EXPECT_EQ(observation_test::idsOf(nextPage(searchStream)), std::vector<std::int64_t>{text.id});
}

TEST_F(ClipStoreObservationTest, TodayStaysTheDayTheObservationStarted)
{
    const ClipItem before = ingestText(QStringLiteral("before midnight"), kStartTime);
    const SearchQuery today{{}, {SearchToken::today()}};
    auto stream = store->observe(today, std::nullopt, false, 200);
    EXPECT_EQ(observation_test::idsOf(nextPage(stream)), std::vector<std::int64_t>{before.id});

    clock->setNow(kStartTime + 2 * 86400);
    const ClipItem after = ingestText(QStringLiteral("two days later"), clock->now());
    EXPECT_EQ(observation_test::idsOf(nextPage(stream)), (std::vector<std::int64_t>{after.id, before.id}));

    auto fresh = store->observe(today, std::nullopt, false, 200);
    EXPECT_EQ(observation_test::idsOf(nextPage(fresh)), std::vector<std::int64_t>{after.id});
}

TEST_F(ClipStoreObservationTest, ACancelledStreamReceivesNothingMore)
{
    auto stream = observeAll();
    nextPage(stream);
    // Sees the same commits: once it has the late clip, the cancelled stream has had its chance too.
    auto witness = observeAll();
    EXPECT_EQ(nextPage(witness), ClipPage::empty());

    stream.cancel();
    const ClipItem late = ingestText(QStringLiteral("late"), kStartTime);
    EXPECT_EQ(observation_test::idsOf(nextPage(witness)), std::vector<std::int64_t>{late.id});
    EXPECT_EQ(stream.tryNext(), std::nullopt);
    EXPECT_TRUE(stream.isFinished());
}

TEST_F(ClipStoreObservationTest, ReleasingStreamsWhileWritesRunIsSafe)
{
    for (int i = 0; i < 20; ++i) {
        auto stream = observeAll();
        ingestText(QStringLiteral("clip %1").arg(i), kStartTime + i);
        // Released here, possibly while a re-read is running.
    }
    auto stream = observeAll();
    EXPECT_EQ(nextPage(stream).items.size(), 20u);
}

TEST_F(ClipStoreObservationTest, AFailingReadEndsTheStream)
{
    exec("ALTER TABLE snippet_folder RENAME TO snippet_folder_gone");
    // A search reads the folder names too.
    auto stream = store->observe(SearchQueryParser::parse(u"anything"), std::nullopt, false, 200);
    EXPECT_EQ(stream.nextFor(observation_test::kDeliveryTimeout), std::nullopt);
    EXPECT_TRUE(stream.isFinished());
    releaseDatabase();
}

// The observation of a list on the main thread, over a database whose re-reads run on an executor
// the test drives: no read happens anywhere else, so the observation has no thread of its own.
class ClipStoreMainQueueObservationTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        if (HasFatalFailure()) return;
        auto opened = TulvoDatabase::makePool(databasePath(), executor);
        ASSERT_TRUE(opened.has_value());
        observedPool = *opened;
        observed = std::make_unique<ClipStoreSQLite>(observedPool, clock, thumbsPath(), attachments);
    }

    void TearDown() override
    {
        observed.reset();
        observedPool.reset();
        StoreFixture::TearDown();
    }

    ClipItem ingest(const QString& text, TimePoint at)
    {
        auto stored = observed->ingest(ClipBuilder::text(text).capturedAt(at));
        EXPECT_TRUE(stored.has_value());
        return stored ? *stored : ClipItem{};
    }

    Subscription observeAll()
    {
        return observed->observe(SearchQuery::empty(), std::nullopt, false, 200, mainQueue,
                                 [this](ClipPage page) { pages.push_back(observation_test::idsOf(page)); });
    }

    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    ManualMainQueue mainQueue{std::make_shared<ManualClock>()};
    std::shared_ptr<db::Pool> observedPool;
    std::unique_ptr<ClipStoreSQLite> observed;
    std::vector<std::vector<std::int64_t>> pages;
};

TEST_F(ClipStoreMainQueueObservationTest, PagesAreReadOnTheExecutorAndHandedOverOnTheMainQueue)
{
    const ClipItem first = ingest(QStringLiteral("first"), kStartTime);
    Subscription subscription = observeAll();
    EXPECT_EQ(executor->pending(), 1u) << "the first read waits for the executor";
    mainQueue.runPending();
    EXPECT_TRUE(pages.empty());

    EXPECT_EQ(executor->runAll(), 1);
    EXPECT_TRUE(pages.empty()) << "read, but not handed over outside the main queue";
    mainQueue.runPending();
    EXPECT_EQ(pages, (std::vector<std::vector<std::int64_t>>{{first.id}}));

    const ClipItem second = ingest(QStringLiteral("second"), kStartTime + 1);
    EXPECT_EQ(executor->runAll(), 1);
    mainQueue.runPending();
    EXPECT_EQ(pages.back(), (std::vector<std::int64_t>{second.id, first.id}));
}

TEST_F(ClipStoreMainQueueObservationTest, ABusyMainThreadGetsOnlyTheNewestPage)
{
    Subscription subscription = observeAll();
    executor->runAll();
    mainQueue.runPending();
    ASSERT_EQ(pages.size(), 1u);

    const ClipItem a = ingest(QStringLiteral("a"), kStartTime);
    executor->runAll();
    const ClipItem b = ingest(QStringLiteral("b"), kStartTime + 1);
    executor->runAll();
    // Two pages were read before the main thread came round: it gets the second only.
    mainQueue.runPending();
    EXPECT_EQ(pages, (std::vector<std::vector<std::int64_t>>{{}, {b.id, a.id}}));
}

TEST_F(ClipStoreMainQueueObservationTest, NothingIsHandedOverOnceTheSubscriptionIsCancelled)
{
    Subscription subscription = observeAll();
    executor->runAll();
    // Read, waiting on the main queue, when the subscriber lets go.
    subscription.cancel();
    mainQueue.runPending();
    EXPECT_TRUE(pages.empty());

    ingest(QStringLiteral("late"), kStartTime);
    EXPECT_EQ(executor->runAll(), 0) << "a cancelled observation reads no more";
    mainQueue.runPending();
    EXPECT_TRUE(pages.empty());
}

TEST_F(ClipStoreMainQueueObservationTest, SnippetFoldersAreObservedTheSameWay)
{
    std::vector<std::vector<QString>> names;
    Subscription subscription =
        observed->observeSnippetFolders(mainQueue, [&](std::vector<SnippetFolder> folders) {
            std::vector<QString> list;
            for (const SnippetFolder& folder : folders)
                list.push_back(folder.name);
            names.push_back(list);
        });
    executor->runAll();
    mainQueue.runPending();
    ASSERT_TRUE(observed->createSnippetFolder(QStringLiteral("Work")).has_value());
    executor->runAll();
    mainQueue.runPending();
    EXPECT_EQ(names, (std::vector<std::vector<QString>>{{}, {QStringLiteral("Work")}}));
}

// A failed re-read must not end the live list for good: it is logged, and the next change reads
// again. A read that keeps failing runs once per change, never in a loop.
TEST_F(ClipStoreMainQueueObservationTest, AFailedReadIsLoggedAndTheNextChangeReadsAgain)
{
    DiagnosticLines log;
    const auto failures = [&] {
        return log.lines().filter(QStringLiteral("observation read FAILED")).size();
    };
    const ClipItem first = ingest(QStringLiteral("needle one"), kStartTime);
    exec("ALTER TABLE snippet_folder RENAME TO snippet_folder_gone");
    // A search reads the folder names too.
    Subscription subscription =
        observed->observe(SearchQueryParser::parse(u"needle"), std::nullopt, false, 200, mainQueue,
                          [this](ClipPage page) { pages.push_back(observation_test::idsOf(page)); });
    EXPECT_EQ(executor->runAll(), 1);
    mainQueue.runPending();
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(failures(), 1);
    EXPECT_EQ(executor->pending(), 0u) << "a failed read waits for a change";

    const ClipItem second = ingest(QStringLiteral("needle two"), kStartTime + 1);
    EXPECT_EQ(executor->runAll(), 1) << "still broken: one read for the change";
    mainQueue.runPending();
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(failures(), 2);
    EXPECT_EQ(executor->pending(), 0u);

    exec("ALTER TABLE snippet_folder_gone RENAME TO snippet_folder");
    const ClipItem third = ingest(QStringLiteral("needle three"), kStartTime + 2);
    EXPECT_EQ(executor->runAll(), 1);
    mainQueue.runPending();
    EXPECT_EQ(pages, (std::vector<std::vector<std::int64_t>>{{third.id, second.id, first.id}}));

    // Back to following what it reads.
    const ClipItem fourth = ingest(QStringLiteral("needle four"), kStartTime + 3);
    EXPECT_EQ(executor->runAll(), 1);
    mainQueue.runPending();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages.back().front(), fourth.id);
    EXPECT_EQ(failures(), 2);
}

} // namespace tulvo::testing
