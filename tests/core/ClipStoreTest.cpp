#include "core/ClipStore.h"
#include "core/AttachmentStoring.h"
#include "core/CaptureConfig.h"
#include "core/ClipCapturing.h"
#include "fakes/ManualMainQueue.h"

#include <gtest/gtest.h>

namespace tulvo {
namespace {

// A store that brings only what it must: every optional operation falls back to the defaults.
class MinimalStore final : public ClipStore {
public:
    static StoreFailure unused()
    {
        return StoreFailure::database(1, QStringLiteral("not part of this test"));
    }

    StoreResult<ClipItem> ingest(const CapturedClip&) override { return std::unexpected(unused()); }
    StoreResult<ClipItem> addSnippet(const CapturedClip&, const std::optional<QString>&) override
    {
        return std::unexpected(unused());
    }
    StoreResult<ClipItem> replaceContent(ClipID, const CapturedClip&) override
    {
        return std::unexpected(unused());
    }
    StoreResult<ImportOutcome> importHistory(const CapturedClip&, TimePoint, TimePoint, bool,
                                             const std::optional<QString>&) override
    {
        return std::unexpected(unused());
    }
    StoreResult<std::optional<ClipItem>> item(ClipID) override { return std::unexpected(unused()); }
    StoreResult<ClipPage> page(const SearchQuery&, const std::optional<CategoryRule>&, bool, int,
                               const std::optional<ClipPage::Cursor>&) override
    {
        return std::unexpected(unused());
    }
    StoreResult<std::int64_t> count(const std::optional<CategoryRule>&) override
    {
        return std::unexpected(unused());
    }
    StoreResult<ClipStoreStats> stats(const std::optional<CategoryRule>&) override
    {
        return std::unexpected(unused());
    }
    StoreResult<std::vector<Representation>> representations(ClipID) override
    {
        return std::unexpected(unused());
    }
    StoreResult<std::optional<PlainTextPreview>> plainText(ClipID, std::int64_t) override
    {
        return std::unexpected(unused());
    }
    StoreResult<std::optional<PlainTextChunk>> plainTextChunk(ClipID, std::int64_t, std::int64_t) override
    {
        return std::unexpected(unused());
    }
    StoreResult<void> setSnippet(ClipID, bool) override { return std::unexpected(unused()); }
    StoreResult<void> setSnippetOrder(const ClipIDs&) override { return std::unexpected(unused()); }
    StoreResult<void> setCustomTitle(ClipID, const std::optional<QString>&) override
    {
        return std::unexpected(unused());
    }
    StoreResult<void> setManualCategory(const ClipIDs&, const std::optional<QString>&) override
    {
        return std::unexpected(unused());
    }
    StoreResult<void> clearManualCategory(const QString&) override { return std::unexpected(unused()); }
    StoreResult<void> setTextExpansion(ClipID, const std::optional<QString>&, bool) override
    {
        return std::unexpected(unused());
    }
    StoreResult<std::vector<TextExpansionTrigger>> textExpansionTriggers() override
    {
        return std::unexpected(unused());
    }
    StoreResult<void> touchAndPromote(ClipID) override { return std::unexpected(unused()); }
    StoreResult<ClipIDs> imageClipsNeedingOCR(int) override { return std::unexpected(unused()); }
    StoreResult<void> setOCRResult(ClipID, const std::optional<QString>&, OCRStatus) override
    {
        return std::unexpected(unused());
    }
    StoreResult<void> setThumbnail(ClipID, const QString&, const QByteArray&) override
    {
        return std::unexpected(unused());
    }
    StoreResult<void> softDelete(const ClipIDs&) override { return std::unexpected(unused()); }
    StoreResult<ClipIDs> restore(const ClipIDs&) override { return std::unexpected(unused()); }
    StoreResult<void> hardDelete(const ClipIDs&) override { return std::unexpected(unused()); }
    StoreResult<void> clearAll(bool) override { return std::unexpected(unused()); }
    StoreResult<void> clearMatching(const std::optional<CategoryRule>&, bool) override
    {
        return std::unexpected(unused());
    }
    StoreResult<void> pruneHistory(const RetentionPolicy&) override { return std::unexpected(unused()); }
    AsyncStream<ClipPage> observe(const SearchQuery&, const std::optional<CategoryRule>&, bool, int) override
    {
        return AsyncStream<ClipPage>::of({});
    }
    Subscription observe(const SearchQuery&, const std::optional<CategoryRule>&, bool, int, MainQueue&,
                         std::function<void(ClipPage)>) override
    {
        return {};
    }
};

TEST(ClipStore, AStoreWithoutFolderSupportStillAnswers)
{
    MinimalStore store;
    EXPECT_EQ(store.snippetFolders(), std::vector<SnippetFolder>{});

    AsyncStream<std::vector<SnippetFolder>> folders = store.observeSnippetFolders();
    EXPECT_EQ(folders.next(), std::vector<SnippetFolder>{});
    EXPECT_EQ(folders.next(), std::nullopt);
    EXPECT_TRUE(folders.isFinished());

    EXPECT_EQ(store.createSnippetFolder(QStringLiteral("Work")),
              std::unexpected(StoreFailure::of(ClipStoreError::notFound)));
    EXPECT_TRUE(store.renameSnippetFolder(QStringLiteral("a"), QStringLiteral("b")).has_value());
    EXPECT_TRUE(store.setSnippetFolderOrder({QStringLiteral("a")}).has_value());
    EXPECT_TRUE(store.deleteSnippetFolder(QStringLiteral("a")).has_value());
    EXPECT_TRUE(store.setSnippetFolder({1, 2}, QStringLiteral("a")).has_value());
}

TEST(ClipStore, AStoreWithoutFolderSupportHandsTheMainQueueOneEmptyListUnlessCancelledFirst)
{
    MinimalStore store;
    ManualMainQueue queue(std::make_shared<ManualClock>());
    std::vector<std::vector<SnippetFolder>> delivered;
    const auto record = [&](std::vector<SnippetFolder> folders) { delivered.push_back(std::move(folders)); };

    Subscription kept = store.observeSnippetFolders(queue, record);
    EXPECT_TRUE(delivered.empty()) << "delivered on the main queue, not inside the call";
    queue.runPending();
    EXPECT_EQ(delivered, (std::vector<std::vector<SnippetFolder>>{{}}));

    Subscription cancelled = store.observeSnippetFolders(queue, record);
    cancelled.cancel();
    EXPECT_FALSE(cancelled.isActive());
    queue.runPending();
    EXPECT_EQ(delivered.size(), 1u);
}

TEST(ClipStore, AStoreWithoutItsOwnLargestClipsOrReclaimAnswersNothing)
{
    MinimalStore store;
    EXPECT_EQ(store.largestClips(10, std::nullopt), std::vector<ClipItem>{});
    EXPECT_EQ(store.reclaimOrphans(), std::int64_t{0});
}

TEST(ImportOutcome, InsertedOutcomesAreEqualOnlyWithEqualClips)
{
    ClipItem clip;
    clip.id = 1;
    clip.preview = QStringLiteral("hello");
    ClipItem other = clip;
    other.lastUsedAt = 2;

    EXPECT_EQ(ImportOutcome::inserted(clip), ImportOutcome::inserted(clip));
    EXPECT_NE(ImportOutcome::inserted(clip), ImportOutcome::inserted(other));
    EXPECT_NE(ImportOutcome::inserted(clip), ImportOutcome::skippedDuplicate());
    EXPECT_EQ(ImportOutcome::skippedDuplicate(), ImportOutcome::skippedDuplicate());

    ASSERT_NE(ImportOutcome::inserted(clip).insertedClip(), nullptr);
    EXPECT_EQ(*ImportOutcome::inserted(clip).insertedClip(), clip);
    EXPECT_EQ(ImportOutcome::skippedDuplicate().insertedClip(), nullptr);
}

TEST(ClipStoreStats, EqualityCoversBothFields)
{
    EXPECT_EQ(ClipStoreStats{}, (ClipStoreStats{0, 0}));
    EXPECT_NE((ClipStoreStats{1, 10}), (ClipStoreStats{1, 11}));
    EXPECT_NE((ClipStoreStats{1, 10}), (ClipStoreStats{2, 10}));
}

TEST(StoreFailure, TellsStoreErrorsAndLowerLayersApart)
{
    const StoreFailure notFound = StoreFailure::of(ClipStoreError::notFound);
    EXPECT_TRUE(notFound.is(ClipStoreError::notFound));
    EXPECT_FALSE(notFound.is(ClipStoreError::notSnippet));
    EXPECT_EQ(notFound.lowerLayer(), nullptr);
    EXPECT_EQ(notFound.description(), QStringLiteral("ClipStoreError.notFound"));

    const StoreFailure locked = StoreFailure::database(5, QStringLiteral("database is locked"));
    EXPECT_EQ(locked.storeError(), std::nullopt);
    ASSERT_NE(locked.lowerLayer(), nullptr);
    EXPECT_EQ(locked.lowerLayer()->code, 5);
    EXPECT_EQ(locked.description(), QStringLiteral("database error 5: database is locked"));

    EXPECT_EQ(locked, StoreFailure::database(5, QStringLiteral("database is locked")));
    EXPECT_NE(locked, StoreFailure::file(5, QStringLiteral("database is locked")));
    EXPECT_NE(locked, StoreFailure::database(6, QStringLiteral("database is locked")));
    EXPECT_NE(notFound, StoreFailure::of(ClipStoreError::invalidFolderName));
}

TEST(CaptureConfig, DefaultsAndModeNames)
{
    const CaptureConfig config = CaptureConfig::defaults();
    EXPECT_EQ(config.mode, CaptureConfig::Mode::blacklist);
    EXPECT_TRUE(config.blacklist.isEmpty());
    EXPECT_TRUE(config.whitelist.isEmpty());
    EXPECT_FALSE(config.isPaused);
    EXPECT_EQ(config.activeInterval, 0.2);
    EXPECT_EQ(config.idleInterval, 1.0);
    EXPECT_EQ(config.idleAfter, 20.0);
    EXPECT_EQ(config.retentionPolicy, RetentionPolicy::standard());

    CaptureConfig changed = config;
    changed.blacklist.insert(QStringLiteral("org.keepassxc.KeePassXC"));
    EXPECT_NE(changed, config);

    for (const auto mode : {CaptureConfig::Mode::blacklist, CaptureConfig::Mode::whitelist}) {
        EXPECT_EQ(fromRaw<CaptureConfig::Mode>(rawName(mode)), mode);
    }
    EXPECT_EQ(rawName(CaptureConfig::Mode::whitelist), QStringLiteral("whitelist"));
    EXPECT_EQ(fromRaw<CaptureConfig::Mode>(u"Blacklist"), std::nullopt);
}

} // namespace
} // namespace tulvo
