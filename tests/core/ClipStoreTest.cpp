#include "core/ClipStore.h"
#include "core/AttachmentStoring.h"
#include "core/CaptureConfig.h"
#include "core/ClipCapturing.h"

#include <gtest/gtest.h>

namespace tulvo {
namespace {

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
