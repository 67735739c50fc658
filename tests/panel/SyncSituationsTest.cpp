#include "PanelFeatureFixture.h"

#include <thread>

#include <gtest/gtest.h>

namespace tulvo::panel_testing {

class SyncSituationsTest : public PanelFeatureFixture {
protected:
    using Situation = ClipSyncSituation;
    void SetUp() override
    {
        store->addTextClips(1, 3);
        makeModel();
        model->setSyncStatusEnabled(true);
    }
    SyncSituations& sync() { return model->syncSituations(); }
    const PanelSyncState& syncState() const { return state().sync; }
    // Answers the load at `index` with `situations`, on the main queue's next turn.
    void answerLoad(std::size_t index, ClipSyncing::Situations situations)
    {
        fakeSync().loads.at(index).done(std::move(situations));
        settle();
    }
    FakeClipSyncing& fakeSync() { return *PanelFeatureFixture::sync; }
};

TEST_F(SyncSituationsTest, FullRefreshesAreOrderedByGeneration)
{
    EXPECT_TRUE(model->refreshSyncSituations());
    EXPECT_TRUE(model->refreshSyncSituations());
    ASSERT_EQ(fakeSync().loads.size(), 2u);
    EXPECT_EQ(fakeSync().loads[0].ids, itemIDs());

    // The second answers first; the first, older one arrives late and is dropped.
    answerLoad(1, {{3, Situation::originalUploaded}});
    answerLoad(0, {{3, Situation::recordPending}, {2, Situation::excluded}});
    EXPECT_EQ(sync().syncSituation(3), Situation::originalUploaded);
    EXPECT_EQ(sync().syncSituation(2), std::nullopt);
    EXPECT_EQ(syncState().syncStatusToken, 1);

    // An unchanged result leaves the token alone.
    model->refreshSyncSituations();
    answerLoad(2, {{3, Situation::originalUploaded}});
    EXPECT_EQ(syncState().syncStatusToken, 1);

    // A one-clip refresh started before a full one is outdated by it.
    sync().refreshSyncSituation(3);
    model->refreshSyncSituations();
    answerLoad(3, {{3, Situation::onlyRemote}});
    EXPECT_EQ(sync().syncSituation(3), Situation::originalUploaded);
}

TEST_F(SyncSituationsTest, AnswersFromAnotherThreadAreAppliedOnTheMainThread)
{
    model->refreshSyncSituations();
    std::thread([&] { fakeSync().loads.at(0).done({{1, Situation::downloadable}}); }).join();
    EXPECT_EQ(sync().syncSituation(1), std::nullopt) << "applied off the main queue";
    settle();
    EXPECT_EQ(sync().syncSituation(1), Situation::downloadable);
}

TEST_F(SyncSituationsTest, WithSyncOffOrNothingListedTheCacheEmptiesWithoutAsking)
{
    model->refreshSyncSituations();
    answerLoad(0, {{1, Situation::syncedNoAsset}});
    model->setSyncStatusEnabled(false);
    EXPECT_EQ(sync().syncSituation(1), std::nullopt) << "shown while sync is off";
    EXPECT_FALSE(model->refreshSyncSituations());
    EXPECT_TRUE(syncState().syncSituations.empty());
    EXPECT_EQ(fakeSync().loads.size(), 1u);
    EXPECT_EQ(syncState().syncStatusToken, 1) << "emptying counted as a change";

    model->setSyncStatusEnabled(true);
    store->hardDelete({1, 2, 3});
    settle();
    EXPECT_FALSE(model->refreshSyncSituations());
    EXPECT_EQ(fakeSync().loads.size(), 1u);
}

TEST_F(SyncSituationsTest, OneClipRefreshes)
{
    struct Case {
        std::optional<Situation> cached;
        std::optional<Situation> answered;
        std::optional<Situation> expected;
        bool tokenMoves;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, std::nullopt, false},
        {Situation::recordPending, std::nullopt, std::nullopt, true},
        {Situation::recordPending, Situation::recordPending, Situation::recordPending, false},
        {std::nullopt, Situation::downloadable, Situation::downloadable, true},
        {Situation::recordPending, Situation::originalUploaded, Situation::originalUploaded, true},
    };
    for (const Case& c : cases) {
        const std::size_t loads = fakeSync().loads.size();
        model->refreshSyncSituations();
        answerLoad(loads, c.cached ? ClipSyncing::Situations{{2, *c.cached}} : ClipSyncing::Situations{});
        const int token = syncState().syncStatusToken;
        sync().refreshSyncSituation(2);
        ASSERT_EQ(fakeSync().loads.at(loads + 1).ids, std::vector<ClipID>{2});
        answerLoad(loads + 1,
                   c.answered ? ClipSyncing::Situations{{2, *c.answered}} : ClipSyncing::Situations{});
        EXPECT_EQ(sync().syncSituation(2), c.expected);
        EXPECT_EQ(syncState().syncStatusToken != token, c.tokenMoves);
    }
}

TEST_F(SyncSituationsTest, AnUploadRunsOnceReportsProgressAndEndsWithAToastAndARefresh)
{
    sync().uploadOriginal(2);
    sync().uploadOriginal(2);
    ASSERT_EQ(fakeSync().uploads.size(), 1u);
    EXPECT_EQ(sync().syncInFlightProgress(2), 0.0);

    auto upload = fakeSync().uploads[0];
    std::thread([&] { upload.progress(0.125); }).join();
    settle();
    EXPECT_EQ(sync().syncProgressLabel(2), QStringLiteral("sync.progress.uploading|13"));

    const std::size_t loads = fakeSync().loads.size();
    upload.done(true);
    upload.progress(0.9); // late: must not bring the entry back
    settle();
    EXPECT_EQ(sync().syncInFlightProgress(2), std::nullopt);
    EXPECT_EQ(toasts, std::vector<QString>{"sync.toast.uploaded"});
    EXPECT_EQ(state().content.previewReloadToken, 1);
    EXPECT_EQ(syncState().syncStatusToken, 1);
    EXPECT_EQ(fakeSync().loads.size(), loads + 1) << "no refresh after the upload";

    sync().uploadOriginal(3);
    fakeSync().uploads.at(1).done(false);
    settle();
    EXPECT_EQ(toasts.back(), "sync.toast.uploadFailed");
    EXPECT_EQ(state().content.previewReloadToken, 1);
}

TEST_F(SyncSituationsTest, AutomaticUploadsAreShownAndNotStartedTwice)
{
    sync().setAutoUploadProgress(1, 0.5);
    sync().uploadOriginal(1);
    EXPECT_TRUE(fakeSync().uploads.empty());
    EXPECT_EQ(sync().syncInFlightProgress(1), 0.5);

    sync().setAutoUploadProgress(1, std::nullopt);
    EXPECT_EQ(fakeSync().loads.size(), 1u) << "the ended upload's clip is refreshed";
    EXPECT_EQ(fakeSync().loads[0].ids, std::vector<ClipID>{1});
    sync().setAutoUploadProgress(3, std::nullopt);
    EXPECT_EQ(fakeSync().loads.size(), 1u) << "an upload that was never shown caused a refresh";
}

TEST_F(SyncSituationsTest, OneDownloadAtATime)
{
    sync().downloadRemoteOriginal(1);
    sync().downloadRemoteOriginal(2);
    ASSERT_EQ(fakeSync().downloads.size(), 1u);
    EXPECT_EQ(sync().syncProgressLabel(1), QStringLiteral("sync.progress.downloading|0"));
    EXPECT_EQ(sync().syncInFlightProgress(2), std::nullopt);
    fakeSync().downloads[0].progress(0.5);
    settle();
    EXPECT_EQ(sync().syncProgressLabel(1), QStringLiteral("sync.progress.downloading|50"));
    // An upload of the same clip wins over its download.
    sync().setAutoUploadProgress(1, 0.25);
    EXPECT_EQ(sync().syncInFlightProgress(1), 0.25);
    sync().setAutoUploadProgress(1, std::nullopt);

    fakeSync().downloads[0].done(true);
    settle();
    EXPECT_TRUE(toasts.empty()) << "a finished download needs no toast";
    EXPECT_EQ(state().content.previewReloadToken, 1);
    EXPECT_FALSE(syncState().syncDownloadingItemID);

    sync().downloadRemoteOriginal(2);
    fakeSync().downloads.at(1).done(false);
    settle();
    EXPECT_EQ(toasts, std::vector<QString>{"sync.toast.downloadFailed"});
}

TEST_F(SyncSituationsTest, WithoutASyncNothingHappens)
{
    model.reset();
    adjustServices = [inner = adjustServices](PanelServices& services) {
        inner(services);
        services.sync.reset();
    };
    makeModel();
    model->setSyncStatusEnabled(true);
    EXPECT_FALSE(model->refreshSyncSituations());
    sync().uploadOriginal(1);
    sync().downloadRemoteOriginal(1);
    EXPECT_EQ(sync().syncInFlightProgress(1), std::nullopt);
    EXPECT_TRUE(toasts.empty());
}

} // namespace tulvo::panel_testing
