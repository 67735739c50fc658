#include "history/FileBookmarkStoreAdapter.h"

#include "fakes/FakeBookmarkPlatform.h"
#include "fakes/ManualClock.h"
#include "fakes/ShippedLocalization.h"
#include "history/CaptureServices.h"
#include "storage/Database.h"
#include "storage/FileBookmarkStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace tulvo::testing {

class FileBookmarkStoreAdapterTest : public ::testing::Test {
protected:
    static constexpr TimePoint kStart = 1'700'000'000.0;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        auto history = CaptureServices::openHistory(folder.path(), clock);
        ASSERT_TRUE(history.has_value()) << history.error().description().toStdString();
        pool = history->pool;
        store = std::make_shared<FileBookmarkStore>(pool, clock, platform);
        adapter = std::make_unique<FileBookmarkStoreAdapter>(store, clock);
    }

    std::optional<double> updatedAt(const QString& path) const
    {
        auto rows = pool->read<std::vector<db::Row>>([&](db::Connection& c) {
            return c.fetchAll("SELECT updated_at FROM file_bookmark WHERE path = ?", {path});
        });
        if (!rows || rows->empty()) return std::nullopt;
        return std::get<double>(rows->front().value(0));
    }

    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kStart);
    std::shared_ptr<FakeBookmarkPlatform> platform = std::make_shared<FakeBookmarkPlatform>();
    std::shared_ptr<db::Pool> pool;
    std::shared_ptr<FileBookmarkStore> store;
    std::unique_ptr<FileBookmarkStoreAdapter> adapter;
};

TEST_F(FileBookmarkStoreAdapterTest, AnEmptyRequestOpensNothingAndStopsNothing)
{
    const ScopedBookmarkAccess access = adapter->beginAccess({});
    EXPECT_TRUE(access.entries.empty());
    access.stop();
    EXPECT_TRUE(platform->starts().empty());
    EXPECT_TRUE(platform->stops().empty());
}

TEST_F(FileBookmarkStoreAdapterTest, EntriesKeepTheRequestOrderAndStopEndsOnlyWhatStarted)
{
    platform->refuseAccess({u"/refused.mov"_qs});
    adapter->save({{u"/scoped.png"_qs, "fresh:/scoped.png"},
                   {u"/refused.mov"_qs, "fresh:/refused.mov"},
                   {u"/damaged.txt"_qs, "garbage"}});

    const ScopedBookmarkAccess access =
        adapter->beginAccess({u"/plain.pdf"_qs, u"/scoped.png"_qs, u"/refused.mov"_qs, u"/damaged.txt"_qs});
    const std::vector<ScopedBookmarkEntry> expected{
        {QUrl::fromLocalFile(u"/plain.pdf"_qs), false},
        {QUrl::fromLocalFile(u"/scoped.png"_qs), true},
        {QUrl::fromLocalFile(u"/refused.mov"_qs), false},
        {QUrl::fromLocalFile(u"/damaged.txt"_qs), false},
    };
    EXPECT_EQ(access.entries, expected);
    EXPECT_TRUE(platform->stops().empty());

    // The holder may end the access on any thread.
    std::thread([&] { access.stop(); }).join();
    EXPECT_EQ(platform->stops(), std::vector<QUrl>{QUrl::fromLocalFile(u"/scoped.png"_qs)});
}

TEST_F(FileBookmarkStoreAdapterTest, SavingAgainReplacesTheBytesAndTheUpdateTime)
{
    adapter->save({{u"/a.png"_qs, "first"}});
    EXPECT_EQ(updatedAt(u"/a.png"_qs), kStart);

    clock->advance(90);
    adapter->save({{u"/a.png"_qs, "second"}, {u"/b.png"_qs, "other"}});
    EXPECT_EQ(updatedAt(u"/a.png"_qs), kStart + 90);
    EXPECT_EQ(adapter->bookmarks({u"/a.png"_qs, u"/missing"_qs}),
              (FileBookmarkStoring::Bookmarks{{u"/a.png"_qs, "second"}}));
    EXPECT_EQ(adapter->count(), 2);
}

TEST_F(FileBookmarkStoreAdapterTest, PruningDropsOldBookmarksNoClipNames)
{
    adapter->save({{u"/old.png"_qs, "old"}});
    clock->advance(FileBookmarkStore::kPruneAgeSeconds + 1);
    adapter->save({{u"/recent.png"_qs, "recent"}});
    adapter->pruneUnreferenced();
    EXPECT_EQ(adapter->bookmarks({u"/old.png"_qs, u"/recent.png"_qs}),
              (FileBookmarkStoring::Bookmarks{{u"/recent.png"_qs, "recent"}}));
    EXPECT_EQ(adapter->count(), 1);
}

} // namespace tulvo::testing
