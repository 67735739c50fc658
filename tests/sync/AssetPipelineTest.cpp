#include "storage/SyncOriginalsFixture.h"

#include "fakes/InMemoryCloudDatabase.h"
#include "sync/AssetPipeline.h"
#include "sync/RecordMapper.h"
#include "syncdata/SyncAssetCrypto.h"
#include "syncdata/SyncKey.h"

#include <QDirIterator>

#include <memory>
#include <stop_token>

namespace tulvo::testing {
namespace asset_pipeline_test {

using Upload = ClipSyncStoring::SyncAssetUpload;

constexpr std::int64_t kThreshold = 10 << 20;

struct ProgressEvent {
    std::int64_t clipID = 0;
    std::optional<double> fraction;
};

class AssetPipelineTest : public SyncOriginalsFixture {
protected:
    void SetUp() override
    {
        SyncOriginalsFixture::SetUp();
        pipeline = std::make_unique<AssetPipeline>(
            *store, *cloud, accountKey, [this](const QString& text) { errors.push_back(text); },
            [this](std::int64_t id, std::optional<double> fraction) {
                progress.push_back({id, fraction});
                if (onProgress) onProgress(id, fraction);
            });
    }

    // The next case of a table starts over: an empty history, an empty cloud and nothing reported.
    void startOver()
    {
        pipeline.reset();
        TearDown();
        ASSERT_TRUE(QDir(folder.path()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder.path()));
        cloud = std::make_unique<InMemoryCloudDatabase>();
        errors.clear();
        progress.clear();
        onProgress = {};
        SetUp();
    }

    // Image clips whose records are in the cloud and whose originals wait, each `size` bytes.
    std::vector<std::int64_t> dueImages(int count, qsizetype size = 64, const QString& name = {})
    {
        std::vector<std::int64_t> ids;
        for (int i = 0; i < count; ++i) {
            QByteArray png = filled(size, 'p');
            png.replace(0, 7, QByteArray::number(1000000 + i));
            const std::int64_t id = imageClip({{UTI::png, png}}, kStartTime + i);
            makeDue(id, name.isEmpty() ? nameOf(i) : name);
            ids.push_back(id);
        }
        return ids;
    }

    static QString nameOf(int i) { return QStringLiteral("IMG-%1").arg(i, 3, 10, QLatin1Char('0')); }

    int assetState(std::int64_t id) const { return static_cast<int>(intColumn(id, "sync_asset_state")); }

    int uploadedCount(const std::vector<std::int64_t>& ids) const
    {
        return static_cast<int>(
            std::count_if(ids.begin(), ids.end(), [&](auto id) { return assetState(id) == 1; }));
    }

    // The plaintext the cloud holds for `name`, opened with the clip's key.
    std::optional<QByteArray> openedAsset(const QString& name) const
    {
        auto sealed = cloud->storedAsset({QStringLiteral("ClipAssets"), name});
        if (!sealed) return std::nullopt;
        auto opened = SyncAssetCrypto::open(*sealed, keyOf(name));
        if (!opened) return std::nullopt;
        return *opened;
    }

    std::unique_ptr<InMemoryCloudDatabase> cloud = std::make_unique<InMemoryCloudDatabase>();
    SyncKey accountKey = SyncKey::generate();
    std::vector<QString> errors;
    std::vector<ProgressEvent> progress;
    std::function<void(std::int64_t, std::optional<double>)> onProgress;
    std::unique_ptr<AssetPipeline> pipeline;
};

TEST_F(AssetPipelineTest, ImagesGoUpInRoundsOfEightAndOnlyThoseWithinTheThreshold)
{
    struct Case {
        int count;
        int expectedRounds;
    };
    for (const Case& c : {Case{17, 3}, Case{8, 1}, Case{3, 1}}) {
        SCOPED_TRACE(c.count);
        startOver();
        const std::vector<std::int64_t> ids = dueImages(c.count);
        const std::int64_t large = dueImages(1, 4096, QStringLiteral("LARGE")).front();

        pipeline->uploadPending(1024);

        EXPECT_EQ(cloud->callCount(CloudCall::modifyRecords), c.expectedRounds);
        EXPECT_EQ(cloud->callCount(CloudCall::putAsset), c.count);
        EXPECT_EQ(uploadedCount(ids), c.count);
        EXPECT_EQ(assetState(large), 0);
        EXPECT_FALSE(cloud->storedAsset({QStringLiteral("ClipAssets"), QStringLiteral("LARGE")}).has_value());
        EXPECT_TRUE(errors.empty());
        for (int i = 0; i < c.count; ++i) {
            ASSERT_TRUE(openedAsset(nameOf(i)).has_value()) << i;
            EXPECT_TRUE(openedAsset(nameOf(i))->startsWith(QByteArray::number(1000000 + i)));
            auto record = cloud->storedRecord(QStringLiteral("ClipAssets"), nameOf(i));
            ASSERT_TRUE(record.has_value());
            EXPECT_EQ(record->recordType, QStringLiteral("ClipAsset"));
            EXPECT_EQ(record->plainFields.value(u"schemaVersion").toInteger(), 1);
            // The cloud holds no plaintext: neither the original nor its type is readable.
            EXPECT_FALSE(record->sealed.contains("public.png"));
        }
    }
}

TEST_F(AssetPipelineTest, NoThresholdContactsNoCloud)
{
    const std::vector<std::int64_t> ids = dueImages(2);
    pipeline->uploadPending(0);
    pipeline->uploadPendingFiles(-1);
    for (CloudCall call : {CloudCall::saveZone, CloudCall::putAsset, CloudCall::modifyRecords})
        EXPECT_EQ(cloud->callCount(call), 0);
    EXPECT_EQ(uploadedCount(ids), 0);
}

TEST_F(AssetPipelineTest, FileClipsGoUpInRoundsOfFour)
{
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 5; ++i) {
        const QString path =
            writeFile(QStringLiteral("docs/doc%1.txt").arg(i), "document " + QByteArray::number(i));
        ids.push_back(fileClip({path}, kStartTime + i));
        makeDue(ids.back(), nameOf(i));
    }

    pipeline->uploadPendingFiles(kThreshold);

    EXPECT_EQ(cloud->callCount(CloudCall::modifyRecords), 2);
    EXPECT_EQ(uploadedCount(ids), 5);
    EXPECT_TRUE(errors.empty());
    for (int i = 0; i < 5; ++i) {
        auto downloaded = pipeline->downloadAsset(nameOf(i), keyOf(nameOf(i)));
        ASSERT_TRUE(downloaded.has_value() && downloaded->has_value()) << i;
        EXPECT_EQ(**downloaded,
                  (AssetPipeline::DownloadedAsset{UTI::fileURL, QStringLiteral("doc%1.txt").arg(i),
                                                  "document " + QByteArray::number(i), false}));
    }
}

TEST_F(AssetPipelineTest, TheAssetsZoneIsMadeFirstAndAgainWhenItWasDeleted)
{
    const std::int64_t first = dueImages(1).front();
    pipeline->uploadPending(kThreshold);
    EXPECT_EQ(cloud->zoneNames(), std::vector<QString>{QStringLiteral("ClipAssets")});
    EXPECT_EQ(assetState(first), 1);

    // Another device erased the cloud data: the next put meets a missing zone, makes it and goes on.
    ASSERT_TRUE(cloud->deleteZone(QStringLiteral("ClipAssets")));
    set(first, "sync_asset_state = 0, sync_state = 0");
    pipeline->uploadPending(kThreshold);
    EXPECT_EQ(cloud->callCount(CloudCall::saveZone), 2);
    EXPECT_EQ(assetState(first), 1);
    EXPECT_TRUE(openedAsset(nameOf(0)).has_value());
    EXPECT_TRUE(errors.empty());

    // A zone that cannot be made ends the run with the failure.
    cloud->failNext(CloudCall::putAsset,
                    {CloudErrorCode::userDeletedZone, QStringLiteral("the zone does not exist"), {}});
    cloud->failNext(CloudCall::saveZone,
                    {CloudErrorCode::permissionFailure, QStringLiteral("not allowed"), {}});
    set(first, "sync_asset_state = 0, sync_state = 0");
    pipeline->uploadPending(kThreshold);
    EXPECT_EQ(assetState(first), 0);
    EXPECT_EQ(errors, std::vector<QString>{QStringLiteral("asset-upload: not allowed")});
}

TEST_F(AssetPipelineTest, OneFailingOriginalLeavesTheOthersGoingAndOnlyConfirmedOnesAreMarked)
{
    enum class Failing { put, recordSave };
    for (Failing failing : {Failing::put, Failing::recordSave}) {
        SCOPED_TRACE(static_cast<int>(failing));
        startOver();
        const std::vector<std::int64_t> ids = dueImages(3);
        const CloudError broken{CloudErrorCode::networkFailure, QStringLiteral("connection reset"), {}};
        if (failing == Failing::put)
            cloud->failNext(CloudCall::putAsset, broken);
        else
            cloud->failNextSave(nameOf(1), broken);

        pipeline->uploadPending(kThreshold);

        EXPECT_EQ(uploadedCount(ids), 2);
        if (failing == Failing::recordSave) {
            EXPECT_EQ(assetState(ids[1]), 0);
        }
        // Part of the batch went up: not a failure of the run.
        EXPECT_TRUE(errors.empty());

        // The one left is taken by the next drain.
        pipeline->uploadPending(kThreshold);
        EXPECT_EQ(uploadedCount(ids), 3);
    }
}

TEST_F(AssetPipelineTest, ARoundThatConfirmsNothingReportsItsFailureAndStops)
{
    const std::vector<std::int64_t> ids = dueImages(9);
    ASSERT_TRUE(cloud->saveZone(QStringLiteral("ClipAssets")));
    pipeline->uploadPending(kThreshold);
    ASSERT_EQ(uploadedCount(ids), 9);
    for (auto id : ids)
        set(id, "sync_asset_state = 0, sync_state = 0");

    cloud->setNetworkDown(true);
    pipeline->uploadPending(kThreshold);
    pipeline->uploadPendingFiles(kThreshold);
    EXPECT_EQ(uploadedCount(ids), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith(u"asset-upload: ")) << errors[0].toStdString();
    EXPECT_EQ(pipeline->lastError(), errors[0]);

    const QString path = writeFile(QStringLiteral("a.txt"), "a");
    makeDue(fileClip({path}, kStartTime + 50), QStringLiteral("FILE-A"));
    pipeline->uploadPendingFiles(kThreshold);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[1].startsWith(u"file-upload: ")) << errors[1].toStdString();
}

TEST_F(AssetPipelineTest, AFullAccountIsReportedWithOneTextFromEveryUpload)
{
    enum class Via { images, files, one };
    for (Via via : {Via::images, Via::files, Via::one}) {
        SCOPED_TRACE(static_cast<int>(via));
        startOver();
        cloud->setQuotaBytes(100);
        std::int64_t id = 0;
        if (via == Via::files) {
            id = fileClip({writeFile(QStringLiteral("big.bin"), filled(4096, 'b'))}, kStartTime);
            makeDue(id, nameOf(0));
            pipeline->uploadPendingFiles(kThreshold);
        } else {
            id = dueImages(1, 4096).front();
            if (via == Via::images) {
                pipeline->uploadPending(kThreshold);
            } else {
                auto upload = store->manualAssetUpload(id);
                ASSERT_TRUE(upload.has_value() && upload->has_value());
                EXPECT_FALSE(pipeline->uploadOne(**upload));
            }
        }
        EXPECT_EQ(errors, std::vector<QString>{QStringLiteral("asset-upload: quota-exceeded")});
        EXPECT_EQ(pipeline->lastError(), QStringLiteral("asset-upload: quota-exceeded"));
        EXPECT_EQ(assetState(id), 0);
    }
}

TEST_F(AssetPipelineTest, EveryClipOfABatchStartsAtZeroAndEndsWithNoProgressAlsoWhenTheSaveFails)
{
    const qsizetype size = InMemoryCloudDatabase::kChunkBytes * 2 + 100;
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing);
        startOver();
        const std::vector<std::int64_t> ids = dueImages(2, size);
        if (failing) {
            for (int i = 0; i < 2; ++i)
                cloud->failNextSave(nameOf(i), {CloudErrorCode::internalError, QStringLiteral("broken"), {}});
        }
        pipeline->uploadPending(kThreshold);

        ASSERT_GE(progress.size(), 4u);
        // The batch's start: both at 0.0 before any bytes move.
        EXPECT_EQ(progress[0].fraction, 0.0);
        EXPECT_EQ(progress[1].fraction, 0.0);
        EXPECT_NE(progress[0].clipID, progress[1].clipID);
        for (std::int64_t id : ids) {
            std::vector<std::optional<double>> seen;
            for (const ProgressEvent& event : progress)
                if (event.clipID == id) seen.push_back(event.fraction);
            ASSERT_GE(seen.size(), 5u); // 0.0, three chunks, none
            EXPECT_EQ(seen.front(), 0.0);
            EXPECT_FALSE(seen.back().has_value());
            for (std::size_t i = 1; i + 1 < seen.size(); ++i) {
                ASSERT_TRUE(seen[i].has_value());
                EXPECT_GE(*seen[i], *seen[i - 1]);
            }
            EXPECT_DOUBLE_EQ(*seen[seen.size() - 2], 1.0);
        }
        EXPECT_EQ(uploadedCount(ids), failing ? 0 : 2);
        EXPECT_EQ(errors.empty(), !failing);
    }
}

TEST_F(AssetPipelineTest, ASecondDrainWhileOneRunsReturnsAtOnceAndTheFirstDrainsEverything)
{
    const std::vector<std::int64_t> ids = dueImages(10);
    int nestedCalls = 0;
    int putsBeforeNested = -1;
    int putsAfterNested = -1;
    onProgress = [&](std::int64_t, std::optional<double>) {
        if (nestedCalls++ > 0) return;
        putsBeforeNested = cloud->callCount(CloudCall::putAsset);
        pipeline->uploadPending(kThreshold);
        putsAfterNested = cloud->callCount(CloudCall::putAsset);
    };
    pipeline->uploadPending(kThreshold);

    EXPECT_EQ(putsBeforeNested, putsAfterNested);
    EXPECT_EQ(cloud->callCount(CloudCall::putAsset), 10);
    EXPECT_EQ(uploadedCount(ids), 10);

    // The flag is down again once the drain ended.
    set(ids[0], "sync_asset_state = 0, sync_state = 0");
    pipeline->uploadPending(kThreshold);
    EXPECT_EQ(assetState(ids[0]), 1);
}

TEST_F(AssetPipelineTest, AStopEndsTheRunBetweenBatchesOrCancelsTheOriginalGoingUp)
{
    // Asked between two batches: the first batch is kept, the second never starts.
    std::vector<std::int64_t> ids = dueImages(10);
    std::stop_source betweenBatches;
    onProgress = [&](std::int64_t, std::optional<double> fraction) {
        if (!fraction) betweenBatches.request_stop();
    };
    pipeline->uploadPending(kThreshold, betweenBatches.get_token());
    EXPECT_EQ(cloud->callCount(CloudCall::putAsset), 8);
    EXPECT_EQ(uploadedCount(ids), 8);
    EXPECT_TRUE(errors.empty());

    // Asked while an original goes up: that transfer ends and no other starts; a stop is no failure.
    startOver();
    ids = dueImages(5);
    std::stop_source during;
    onProgress = [&](std::int64_t, std::optional<double> fraction) {
        if (fraction == 1.0) during.request_stop();
    };
    pipeline->uploadPending(kThreshold, during.get_token());
    EXPECT_EQ(cloud->callCount(CloudCall::putAsset), 1);
    EXPECT_EQ(uploadedCount(ids), 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(progress.back().fraction == std::nullopt);
}

TEST_F(AssetPipelineTest, ADownloadOpensWithTheClipsKeyAndReachesTheStore)
{
    const QString path = writeFile(QStringLiteral("report.pdf"), "pdf bytes");
    const std::int64_t id = fileClip({path}, kStartTime);
    makeDue(id, QStringLiteral("FILE-1"));
    pipeline->uploadPendingFiles(kThreshold);
    ASSERT_EQ(assetState(id), 1);

    std::vector<double> fractions;
    auto outcome = pipeline->fetchOriginal(id, [&](double fraction) { fractions.push_back(fraction); });
    ASSERT_TRUE(outcome.has_value()) << outcome.error().toStdString();
    EXPECT_EQ(*outcome, AssetPipeline::FetchOutcome::stored);
    EXPECT_FALSE(fractions.empty());

    QStringList found;
    for (QDirIterator it(syncedFilesPath(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        if (QFileInfo(file).fileName() == QStringLiteral("report.pdf")) {
            QFile read(file);
            ASSERT_TRUE(read.open(QIODevice::ReadOnly));
            EXPECT_EQ(read.readAll(), QByteArray("pdf bytes"));
            found << file;
        }
    }
    EXPECT_EQ(found.size(), 1);

    // A record the cloud does not hold, or one without its asset, gives nothing.
    EXPECT_EQ(pipeline->downloadAsset(QStringLiteral("NONE"), keyOf(QStringLiteral("NONE"))).value(),
              std::nullopt);
    ASSERT_TRUE(cloud->deleteAsset({QStringLiteral("ClipAssets"), QStringLiteral("FILE-1")}));
    EXPECT_EQ(*pipeline->fetchOriginal(id), AssetPipeline::FetchOutcome::unavailable);
}

TEST_F(AssetPipelineTest, ARecordWithoutATypeReadsAsPngAndWithoutAFlagAsNoArchive)
{
    ASSERT_TRUE(cloud->saveZone(QStringLiteral("ClipAssets")));
    const QByteArray key = keyOf(QStringLiteral("BARE"));
    ASSERT_TRUE(cloud->putAsset({QStringLiteral("ClipAssets"), QStringLiteral("BARE")},
                                *SyncAssetCrypto::seal("raw", key), {}, {}));
    CloudRecord record{
        QStringLiteral("ClipAssets"), QStringLiteral("ClipAsset"), QStringLiteral("BARE"), {}, {}, {}};
    record.plainFields.insert(u"content", QStringLiteral("BARE"));
    SyncRecordValues::seal(record, QJsonObject{}, accountKey);
    ASSERT_TRUE(cloud->modifyRecords({record}, {}, CloudSavePolicy::allKeys));

    auto downloaded = pipeline->downloadAsset(QStringLiteral("BARE"), key);
    ASSERT_TRUE(downloaded.has_value() && downloaded->has_value());
    EXPECT_EQ(**downloaded,
              (AssetPipeline::DownloadedAsset{QStringLiteral("public.png"), std::nullopt, "raw", false}));

    // Without "content" there is no asset to fetch.
    record.plainFields = {};
    SyncRecordValues::seal(record, QJsonObject{}, accountKey);
    ASSERT_TRUE(cloud->modifyRecords({record}, {}, CloudSavePolicy::allKeys));
    EXPECT_EQ(pipeline->downloadAsset(QStringLiteral("BARE"), key).value(), std::nullopt);
}

TEST_F(AssetPipelineTest, AnOriginalThatDoesNotOpenMarksTheClipUndecryptable)
{
    const std::int64_t id = dueImages(1).front();
    pipeline->uploadPending(kThreshold);
    ASSERT_EQ(assetState(id), 1);

    const QByteArray otherKey(32, 'x');
    auto downloaded = pipeline->downloadAsset(nameOf(0), otherKey);
    ASSERT_FALSE(downloaded.has_value());
    EXPECT_TRUE(downloaded.error().undecryptable());
    EXPECT_FALSE(downloaded.error().message().isEmpty());

    set(id, "sync_asset_key = ?", {otherKey});
    const std::int64_t before = representationCount(id);
    auto outcome = pipeline->fetchOriginal(id);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, AssetPipeline::FetchOutcome::undecryptable);
    EXPECT_EQ(assetState(id), 9);
    EXPECT_EQ(representationCount(id), before);

    // With the right key again it opens and the clip is back to uploaded.
    set(id, "sync_asset_key = ?", {keyOf(nameOf(0))});
    EXPECT_EQ(pipeline->fetchOriginal(id).value(), AssetPipeline::FetchOutcome::stored);
    EXPECT_EQ(assetState(id), 1);
}

TEST_F(AssetPipelineTest, DeletingRemovesRecordsAndAssetsAndSaysWhenItCouldNot)
{
    EXPECT_TRUE(pipeline->deleteAssets({}));
    EXPECT_EQ(cloud->callCount(CloudCall::modifyRecords), 0);
    EXPECT_EQ(cloud->callCount(CloudCall::deleteAsset), 0);

    dueImages(3);
    pipeline->uploadPending(kThreshold);
    ASSERT_TRUE(openedAsset(nameOf(0)).has_value());

    EXPECT_TRUE(pipeline->deleteAssets({nameOf(0), nameOf(1), QStringLiteral("NEVER-UPLOADED")}));
    for (int i : {0, 1}) {
        EXPECT_FALSE(cloud->storedRecord(QStringLiteral("ClipAssets"), nameOf(i)).has_value());
        EXPECT_FALSE(cloud->storedAsset({QStringLiteral("ClipAssets"), nameOf(i)}).has_value());
    }
    EXPECT_TRUE(cloud->storedAsset({QStringLiteral("ClipAssets"), nameOf(2)}).has_value());

    cloud->setNetworkDown(true);
    EXPECT_FALSE(pipeline->deleteAssets({nameOf(2)}));
    cloud->setNetworkDown(false);
    cloud->failNext(CloudCall::deleteAsset, {CloudErrorCode::serviceUnavailable, QStringLiteral("busy"), {}});
    EXPECT_FALSE(pipeline->deleteAssets({nameOf(2)}));
    EXPECT_TRUE(pipeline->deleteAssets({nameOf(2)}));
    EXPECT_FALSE(cloud->storedAsset({QStringLiteral("ClipAssets"), nameOf(2)}).has_value());
}

} // namespace asset_pipeline_test
} // namespace tulvo::testing
