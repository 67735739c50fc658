#include "storage/SyncOriginalsFixture.h"

#include "core/SerialQueue.h"
#include "fakes/InMemoryCloudDatabase.h"
#include "fakes/ManualExecutor.h"
#include "sync/AssetPipeline.h"
#include "sync/AssetsOnDemand.h"
#include "sync/RecordMapper.h"
#include "syncdata/SyncAssetCrypto.h"
#include "syncdata/SyncKey.h"

#include <QDirIterator>

#include <cstring>
#include <limits>
#include <memory>

namespace tulvo::testing {
namespace assets_on_demand_test {

const QString kAssetsZone = QStringLiteral("ClipAssets");

// The in-memory cloud, with a hook that runs as a download of an asset begins.
class HookedCloud final : public CloudDatabase {
public:
    explicit HookedCloud(InMemoryCloudDatabase& inner) : m_inner(inner) {}

    std::function<void(const CloudAssetID&)> beforeGetAsset;

    CloudResult<void> saveZone(const QString& zone) override { return m_inner.saveZone(zone); }
    CloudResult<void> deleteZone(const QString& zone) override { return m_inner.deleteZone(zone); }
    CloudResult<CloudModifyResults> modifyRecords(const std::vector<CloudRecord>& saves,
                                                  const std::vector<CloudRecordID>& deletions,
                                                  CloudSavePolicy policy) override
    {
        return m_inner.modifyRecords(saves, deletions, policy);
    }
    CloudResult<CloudRecord> fetchRecord(const CloudRecordID& id) override { return m_inner.fetchRecord(id); }
    CloudResult<CloudZoneChanges> fetchZoneChanges(const QString& zone, const QByteArray& token) override
    {
        return m_inner.fetchZoneChanges(zone, token);
    }
    CloudResult<void> putAsset(const CloudAssetID& id, const QByteArray& data, const CloudProgress& progress,
                               std::stop_token stop) override
    {
        return m_inner.putAsset(id, data, progress, std::move(stop));
    }
    CloudResult<QByteArray> getAsset(const CloudAssetID& id, const CloudProgress& progress,
                                     std::stop_token stop) override
    {
        if (beforeGetAsset) beforeGetAsset(id);
        return m_inner.getAsset(id, progress, std::move(stop));
    }
    CloudResult<void> deleteAsset(const CloudAssetID& id) override { return m_inner.deleteAsset(id); }
    CloudResult<CloudAccountIdentity> accountIdentity() override { return m_inner.accountIdentity(); }

private:
    InMemoryCloudDatabase& m_inner;
};

// One entry of a hand-made tar archive: a regular file at `path` (which may be hostile).
struct TarEntry {
    std::string path;
    QByteArray data;
};

// A plain ustar archive, which the extraction reads as it reads the packer's own archives.
QByteArray tarOf(const std::vector<TarEntry>& entries)
{
    constexpr int kBlock = 512;
    const auto octal = [](char* field, int width, std::int64_t value) {
        const std::string digits = QByteArray::number(value, 8).rightJustified(width - 1, '0').toStdString();
        std::memcpy(field, digits.data(), digits.size());
    };
    QByteArray tar;
    for (const TarEntry& entry : entries) {
        QByteArray header(kBlock, '\0');
        char* h = header.data();
        std::memcpy(h, entry.path.data(), std::min<std::size_t>(entry.path.size(), 99));
        octal(h + 100, 8, 0644);
        octal(h + 108, 8, 0);
        octal(h + 116, 8, 0);
        octal(h + 124, 12, entry.data.size());
        octal(h + 136, 12, 1700000000);
        h[156] = '0';
        std::memcpy(h + 257, "ustar", 6);
        std::memcpy(h + 263, "00", 2);
        std::memset(h + 148, ' ', 8);
        std::int64_t sum = 0;
        for (unsigned char byte : header)
            sum += byte;
        octal(h + 148, 7, sum);
        h[154] = '\0';
        tar += header;
        tar += entry.data;
        tar += QByteArray((kBlock - entry.data.size() % kBlock) % kBlock, '\0');
    }
    tar += QByteArray(2 * kBlock, '\0');
    return tar;
}

class AssetsOnDemandTest : public SyncOriginalsFixture {
protected:
    void SetUp() override
    {
        SyncOriginalsFixture::SetUp();
        pipeline = std::make_unique<AssetPipeline>(
            *store, hooked, accountKey, [this](const QString& text) { pipelineErrors.push_back(text); });
        assets = std::make_unique<AssetsOnDemand>(AssetsOnDemand::Deps{
            *store,
            queue,
            [this](const QString& text) { lastErrors.push_back(text); },
            [this](const QString& text) { debugLines.push_back(text); },
        });
    }

    void TearDown() override
    {
        assets.reset();
        executor.runAll();
        pipeline.reset();
        SyncOriginalsFixture::TearDown();
    }

    // Runs `work` as an item of the sync queue, and everything it queues after it.
    template <typename Work> auto onQueue(Work work)
    {
        using Result = decltype(work());
        if constexpr (std::is_void_v<Result>) {
            queue.async(std::move(work));
            executor.runAll();
        } else {
            std::optional<Result> result;
            queue.async([&] { result = work(); });
            executor.runAll();
            EXPECT_TRUE(result.has_value());
            return result.value_or(Result{});
        }
    }

    void startEngine()
    {
        onQueue([this] { assets->attachPipeline(pipeline.get()); });
    }

    // Puts the clip's original in the cloud as its device would and marks it uploaded.
    void upload(std::int64_t id)
    {
        auto prepared = store->manualAssetUpload(id);
        ASSERT_TRUE(prepared.has_value() && prepared->has_value()) << id;
        ASSERT_TRUE(pipeline->uploadOne(**prepared));
        ASSERT_TRUE(store->markAssetsUploaded({id}));
    }

    // The clip as another device's clip arrives here: its original in the cloud, nothing stored here.
    void makeRemoteOnly(std::int64_t id)
    {
        exec("DELETE FROM clip_rep WHERE item_id = ?", {id});
        set(id, "origin_device = 'OTHER-DEVICE'");
    }

    // An image clip from another device whose original waits in the cloud.
    std::int64_t remoteImage(const QString& name, const QByteArray& bytes, TimePoint at)
    {
        const std::int64_t id = imageClip({{UTI::png, bytes}}, at);
        makeDue(id, name);
        upload(id);
        makeRemoteOnly(id);
        return id;
    }

    // A file clip from another device, its record in the cloud, whose asset record is made by hand.
    std::int64_t remoteFileWithAsset(const QString& name, const QByteArray& payload,
                                     const std::optional<QString>& filename, bool isArchive)
    {
        const QString path = writeFile(QStringLiteral("source/%1").arg(name), "x");
        const std::int64_t id = fileClip({path}, kStartTime);
        makeDue(id, name);
        set(id, "sync_asset_state = 1");
        makeRemoteOnly(id);
        putAssetRecord(name, payload, UTI::fileURL, filename, isArchive);
        return id;
    }

    void putAssetRecord(const QString& name, const QByteArray& payload, const QString& uti,
                        const std::optional<QString>& filename, bool isArchive)
    {
        ASSERT_TRUE(cloud.saveZone(kAssetsZone));
        ASSERT_TRUE(
            cloud.putAsset({kAssetsZone, name}, *SyncAssetCrypto::seal(payload, keyOf(name)), {}, {}));
        CloudRecord record{kAssetsZone, QStringLiteral("ClipAsset"), name, {}, {}, {}};
        record.plainFields.insert(u"schemaVersion", 1);
        record.plainFields.insert(u"content", name);
        QJsonObject values;
        SyncRecordValues::setString(values, u"uti", uti);
        SyncRecordValues::setString(values, u"filename", filename);
        SyncRecordValues::setFlag(values, u"isArchive", isArchive);
        SyncRecordValues::seal(record, values, accountKey);
        ASSERT_TRUE(cloud.modifyRecords({record}, {}, CloudSavePolicy::allKeys));
    }

    int assetState(std::int64_t id) const { return static_cast<int>(intColumn(id, "sync_asset_state")); }

    std::optional<QByteArray> representation(std::int64_t id, const QString& uti) const
    {
        auto stored = store->representations(id);
        if (!stored) return std::nullopt;
        for (const Representation& rep : *stored)
            if (rep.uti == uti) return rep.data;
        return std::nullopt;
    }

    // Every file below "SyncedFiles", relative to it, sorted.
    QStringList syncedFiles() const
    {
        QStringList found;
        const QDir root(syncedFilesPath());
        for (QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            found << root.relativeFilePath(it.next());
        found.sort();
        return found;
    }

    static QString contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    bool downloadNow(std::int64_t id, const AssetsOnDemand::FractionHandler& onProgress = {})
    {
        return onQueue([&] { return assets->downloadAssetForItem(id, onProgress); });
    }

    InMemoryCloudDatabase cloud;
    HookedCloud hooked{cloud};
    ManualExecutor executor;
    SerialQueue queue{executor, "assets-test"};
    SyncKey accountKey = SyncKey::generate();
    std::vector<QString> pipelineErrors;
    std::vector<QString> lastErrors;
    std::vector<QString> debugLines;
    std::unique_ptr<AssetPipeline> pipeline;
    std::unique_ptr<AssetsOnDemand> assets;
};

TEST_F(AssetsOnDemandTest, ConfiguredSizesBecomeBytesWithNoLimitFromTenThousandMebibytes)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t megabytes;
        std::int64_t bytes;
    };
    for (const Case& c : {Case{-5, 0}, Case{0, 0}, Case{1, 1048576}, Case{20, 20971520}, Case{25, 26214400},
                          Case{9999, 9999 * std::int64_t{1048576}}, Case{10000, kMax}, Case{250000, kMax}}) {
        SCOPED_TRACE(c.megabytes);
        EXPECT_EQ(AssetsOnDemand::bytesFromMB(c.megabytes), c.bytes);
    }

    EXPECT_EQ(assets->assetThresholdBytes(), 20971520);
    EXPECT_EQ(assets->assetPrefetchBytes(), 10485760);
    EXPECT_EQ(assets->fileThresholdBytes(), 0);
    onQueue([this] { assets->configureAssets(0, -5, 10000); });
    EXPECT_EQ(assets->assetThresholdBytes(), 0);
    EXPECT_EQ(assets->assetPrefetchBytes(), 0);
    EXPECT_EQ(assets->fileThresholdBytes(), kMax);
}

TEST_F(AssetsOnDemandTest, RaisingALimitOnARunningEngineStartsItsRoundAndLoweringStartsNothing)
{
    // An image and a file of 1.5 MiB each, waiting for their originals to go up.
    const QByteArray large(3 * 524288, 'i');
    const std::int64_t image = imageClip({{UTI::png, large}}, kStartTime);
    makeDue(image, QStringLiteral("IMAGE"));
    const std::int64_t file = fileClip({writeFile(QStringLiteral("big.bin"), large)}, kStartTime + 1);
    makeDue(file, QStringLiteral("FILE"));
    const std::int64_t remote = remoteImage(QStringLiteral("REMOTE"), "small", kStartTime + 2);
    const int putsBefore = cloud.callCount(CloudCall::putAsset);

    // Stopped: the values are kept, nothing starts.
    onQueue([this] { assets->configureAssets(1, 0, 1); });
    startEngine();
    onQueue([this] { assets->configureAssets(1, 0, 1); });
    EXPECT_EQ(cloud.callCount(CloudCall::putAsset), putsBefore);
    EXPECT_EQ(cloud.callCount(CloudCall::getAsset), 0);

    // Raised: the image round, the file round and a prefetch pass each run once.
    onQueue([this] { assets->configureAssets(3, 2, 3); });
    EXPECT_EQ(assetState(image), 1);
    EXPECT_EQ(assetState(file), 1);
    EXPECT_EQ(cloud.callCount(CloudCall::putAsset), putsBefore + 2);
    EXPECT_EQ(representation(remote, UTI::png), QByteArray("small"));
    EXPECT_FALSE(assets->isPrefetching());

    // Lowered: nothing, although both originals and the remote image would fit the lower limits.
    for (std::int64_t id : {image, file})
        set(id, "sync_asset_state = 0, sync_state = 0");
    makeRemoteOnly(remote);
    onQueue([this] { assets->configureAssets(2, 1, 2); });
    EXPECT_EQ(assetState(image), 0);
    EXPECT_EQ(assetState(file), 0);
    EXPECT_EQ(cloud.callCount(CloudCall::putAsset), putsBefore + 2);
    EXPECT_FALSE(representation(remote, UTI::png).has_value());
    EXPECT_TRUE(lastErrors.empty());
    EXPECT_TRUE(pipelineErrors.empty());
}

TEST_F(AssetsOnDemandTest, APrefetchPassFetchesSmallRemoteImagesMostRecentFirstWithinTheBudget)
{
    std::vector<std::int64_t> small;
    for (int i = 0; i < 14; ++i)
        small.push_back(
            remoteImage(QStringLiteral("IMG-%1").arg(i), "image " + QByteArray::number(i), kStartTime + i));
    const std::int64_t overBudget = remoteImage(QStringLiteral("HUGE"), "huge", kStartTime + 100);
    set(overBudget, "byte_size = ?", {std::int64_t{2 * 1048576}});
    const std::int64_t file =
        remoteFileWithAsset(QStringLiteral("DOC"), "doc", QStringLiteral("doc.txt"), false);
    startEngine();
    onQueue([this] { assets->configureAssets(20, 1, 0); });
    std::vector<QString> fetched;
    hooked.beforeGetAsset = [&](const CloudAssetID& id) { fetched.push_back(id.name); };

    onQueue([this] { assets->prefetchAssets(); });

    // Twelve a pass, the most recently used first; no file clip and nothing over the budget.
    std::vector<QString> expected;
    for (int i = 13; i >= 2; --i)
        expected.push_back(QStringLiteral("IMG-%1").arg(i));
    EXPECT_EQ(fetched, expected);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(representation(small[i], UTI::png).has_value(), i >= 2) << i;
    EXPECT_FALSE(representation(overBudget, UTI::png).has_value());
    EXPECT_EQ(store->representations(file).value_or(std::vector<Representation>{}).size(), 0u);
    EXPECT_FALSE(assets->isPrefetching());

    // The next pass takes what is left.
    fetched.clear();
    onQueue([this] { assets->prefetchAssets(); });
    EXPECT_EQ(fetched, (std::vector<QString>{QStringLiteral("IMG-1"), QStringLiteral("IMG-0")}));
    EXPECT_TRUE(lastErrors.empty());
}

TEST_F(AssetsOnDemandTest, APrefetchPassDoesNothingWithoutABudgetAPipelineOrWhileOneRuns)
{
    const std::int64_t first = remoteImage(QStringLiteral("A"), "a", kStartTime);
    const std::int64_t second = remoteImage(QStringLiteral("B"), "b", kStartTime + 1);

    // No pipeline: the engine is stopped.
    onQueue([this] { assets->prefetchAssets(); });
    EXPECT_EQ(cloud.callCount(CloudCall::getAsset), 0);

    startEngine();
    onQueue([this] {
        assets->configureAssets(20, 0, 0);
        assets->prefetchAssets();
    });
    EXPECT_EQ(cloud.callCount(CloudCall::getAsset), 0);

    // A pass asked for while one runs returns at once; the running pass still fetches both.
    onQueue([this] { assets->configureAssets(20, 10, 0); });
    for (std::int64_t id : {first, second})
        makeRemoteOnly(id);
    int nestedGets = -1;
    hooked.beforeGetAsset = [&](const CloudAssetID&) {
        if (nestedGets >= 0) return;
        const int before = cloud.callCount(CloudCall::getAsset);
        EXPECT_TRUE(assets->isPrefetching());
        assets->prefetchAssets();
        nestedGets = cloud.callCount(CloudCall::getAsset) - before;
    };
    onQueue([this] { assets->prefetchAssets(); });
    EXPECT_EQ(nestedGets, 0);
    EXPECT_EQ(representation(first, UTI::png), QByteArray("a"));
    EXPECT_EQ(representation(second, UTI::png), QByteArray("b"));

    // With no candidates left the pass ends at once.
    hooked.beforeGetAsset = {};
    const int gets = cloud.callCount(CloudCall::getAsset);
    onQueue([this] { assets->prefetchAssets(); });
    EXPECT_EQ(cloud.callCount(CloudCall::getAsset), gets);
    EXPECT_FALSE(assets->isPrefetching());
}

TEST_F(AssetsOnDemandTest, APassEndsWithTheDownloadedOriginalsWithinTheirCap)
{
    const std::int64_t old = remoteImage(QStringLiteral("OLD"), "old", kStartTime);
    startEngine();
    ASSERT_TRUE(downloadNow(old));
    // What the first download left takes the whole cap, as far as the cache counts it.
    exec("UPDATE clip_rep SET byte_size = ? WHERE item_id = ?",
         {AssetsOnDemand::kDownloadedCacheCapBytes, old});

    // A pass without candidates evicts nothing.
    onQueue([this] { assets->prefetchAssets(); });
    EXPECT_TRUE(representation(old, UTI::png).has_value());

    // One more original goes over the cap: the least recently used one makes room.
    const std::int64_t recent = remoteImage(QStringLiteral("RECENT"), "recent", kStartTime + 1);
    onQueue([this] { assets->prefetchAssets(); });
    EXPECT_EQ(representation(recent, UTI::png), QByteArray("recent"));
    EXPECT_FALSE(representation(old, UTI::png).has_value());
    EXPECT_EQ(assetState(old), 1);
    EXPECT_TRUE(onQueue([&] { return assets->assetDownloadable(old); }));
}

TEST_F(AssetsOnDemandTest, TheUsersDownloadRunsBetweenTwoDownloadsOfAPrefetchPass)
{
    const std::int64_t older = remoteImage(QStringLiteral("OLDER"), "older", kStartTime);
    const std::int64_t newer = remoteImage(QStringLiteral("NEWER"), "newer", kStartTime + 1);
    const std::int64_t wanted =
        remoteFileWithAsset(QStringLiteral("WANTED"), "wanted", QStringLiteral("wanted.txt"), false);
    startEngine();

    std::vector<QString> order;
    std::vector<bool> answers;
    hooked.beforeGetAsset = [&](const CloudAssetID& id) {
        order.push_back(id.name);
        if (order.size() != 1) return;
        assets->downloadOriginal(wanted, {}, [&](bool downloaded) {
            answers.push_back(downloaded);
            // The pass had fetched its first original and not yet its second.
            EXPECT_TRUE(representation(newer, UTI::png).has_value());
            EXPECT_FALSE(representation(older, UTI::png).has_value());
        });
    };
    onQueue([this] { assets->prefetchAssets(); });

    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("NEWER"), QStringLiteral("WANTED"),
                                           QStringLiteral("OLDER")}));
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_EQ(representation(older, UTI::png), QByteArray("older"));
}

TEST_F(AssetsOnDemandTest, ADownloadIsAnsweredFromWhatIsHereOrFetchedOnlyOnceUploaded)
{
    // Already here: true without the cloud, whatever the state.
    const std::int64_t local = imageClip({{UTI::png, "here"}}, kStartTime);
    makeDue(local, QStringLiteral("LOCAL"));
    // Not uploaded yet by its device.
    const std::int64_t pending = imageClip({{UTI::png, "pending"}}, kStartTime + 1);
    makeDue(pending, QStringLiteral("PENDING"));
    makeRemoteOnly(pending);
    const std::int64_t remote = remoteImage(QStringLiteral("REMOTE"), "remote image", kStartTime + 2);

    // A stopped engine answers false and contacts nothing.
    EXPECT_FALSE(downloadNow(remote));
    EXPECT_EQ(cloud.callCount(CloudCall::fetchRecord), 0);

    startEngine();
    EXPECT_TRUE(downloadNow(local));
    EXPECT_FALSE(downloadNow(pending));
    EXPECT_FALSE(downloadNow(987654));
    EXPECT_EQ(cloud.callCount(CloudCall::fetchRecord), 0);

    std::vector<double> fractions;
    EXPECT_TRUE(downloadNow(remote, [&](double fraction) { fractions.push_back(fraction); }));
    EXPECT_EQ(representation(remote, UTI::png), QByteArray("remote image"));
    ASSERT_FALSE(fractions.empty());
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    EXPECT_EQ(assetState(remote), 1);
    // Now here: a second download fetches nothing.
    const int fetches = cloud.callCount(CloudCall::fetchRecord);
    EXPECT_TRUE(downloadNow(remote));
    EXPECT_EQ(cloud.callCount(CloudCall::fetchRecord), fetches);
    EXPECT_TRUE(lastErrors.empty());
}

TEST_F(AssetsOnDemandTest, DownloadedFilesAndArchivesLandInTheClipsFolder)
{
    startEngine();
    const std::int64_t named =
        remoteFileWithAsset(QStringLiteral("NAMED"), "report", QStringLiteral("report.pdf"), false);
    const std::int64_t unnamed = remoteFileWithAsset(QStringLiteral("UNNAMED"), "bare", std::nullopt, false);
    EXPECT_TRUE(downloadNow(named));
    EXPECT_TRUE(downloadNow(unnamed));

    const QString namedHash = *textColumn(named, "content_hash");
    const QString unnamedHash = *textColumn(unnamed, "content_hash");
    EXPECT_EQ(contents(QDir(syncedFilesPath()).filePath(namedHash + QStringLiteral("/report.pdf"))),
              QStringLiteral("report"));
    EXPECT_EQ(contents(QDir(syncedFilesPath()).filePath(unnamedHash + QStringLiteral("/file"))),
              QStringLiteral("bare"));
    EXPECT_EQ(
        representationURLs(named),
        QStringList{urlOf(QDir(syncedFilesPath()).filePath(namedHash + QStringLiteral("/report.pdf")))});

    // Two files packed by their device on request come back as two entries of one folder.
    const QString a = writeFile(QStringLiteral("pair/a.txt"), "alpha");
    const QString b = writeFile(QStringLiteral("pair/b.txt"), "beta");
    const std::int64_t pair = fileClip({a, b}, kStartTime + 5);
    makeDue(pair, QStringLiteral("PAIR"));
    EXPECT_TRUE(onQueue([&] { return assets->uploadOriginalNow(pair); }));
    makeRemoteOnly(pair);
    EXPECT_TRUE(downloadNow(pair));
    const QDir pairFolder(QDir(syncedFilesPath()).filePath(*textColumn(pair, "content_hash")));
    EXPECT_EQ(contents(pairFolder.filePath(QStringLiteral("a.txt"))), QStringLiteral("alpha"));
    EXPECT_EQ(contents(pairFolder.filePath(QStringLiteral("b.txt"))), QStringLiteral("beta"));
    EXPECT_EQ(representationURLs(pair).size(), 2);
    EXPECT_TRUE(lastErrors.empty());
}

TEST_F(AssetsOnDemandTest, AReceivedNameOrArchiveThatLeadsOutOfTheClipsFolderIsRefused)
{
    startEngine();
    const QString outside = writeFile(QStringLiteral("outside/keep.txt"), "mine");
    const std::string outsideFolder = QFileInfo(outside).absolutePath().toStdString();
    struct Case {
        const char* what;
        QByteArray payload;
        std::optional<QString> filename;
        bool isArchive;
    };
    const std::vector<Case> cases = {
        {"parent reference", "evil", QStringLiteral("../../outside/keep.txt"), false},
        {"dot-dot", "evil", QStringLiteral(".."), false},
        {"dot", "evil", QStringLiteral("."), false},
        {"separator", "evil", QStringLiteral("sub/keep.txt"), false},
        {"absolute", "evil", outside, false},
        {"backslash", "evil", QStringLiteral("..\\..\\keep.txt"), false},
        {"NUL", "evil", QStringLiteral("keep") + QChar(u'\0') + QStringLiteral(".txt"), false},
        {"archive with a parent entry",
         tarOf({{"ok.txt", "ok"}, {"../../outside/keep.txt", "evil"}}),
         {},
         true},
        {"archive with an absolute entry", tarOf({{outsideFolder + "/planted", "evil"}}), {}, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lastErrors.clear();
        const std::int64_t id = remoteFileWithAsset(QStringLiteral("HOSTILE-%1").arg(index++), c.payload,
                                                    c.filename, c.isArchive);
        EXPECT_FALSE(downloadNow(id));
        ASSERT_EQ(lastErrors.size(), 1u);
        EXPECT_TRUE(lastErrors.front().startsWith(QStringLiteral("asset-download: ")));
        EXPECT_EQ(lastErrors.front().contains(QStringLiteral("archive extraction failed")), c.isArchive);
        EXPECT_EQ(store->representations(id).value_or(std::vector<Representation>{}).size(), 0u);
        EXPECT_EQ(assetState(id), 1);
        EXPECT_EQ(QDir(QFileInfo(outside).absolutePath()).entryList(QDir::Files), QStringList{"keep.txt"});
        EXPECT_EQ(contents(outside), QStringLiteral("mine"));
        EXPECT_TRUE(syncedFiles().isEmpty()) << syncedFiles().join(u',').toStdString();
    }

    // A well-formed archive of the same shape is unpacked.
    const std::int64_t fine =
        remoteFileWithAsset(QStringLiteral("FINE"), tarOf({{"ok.txt", "ok"}}), {}, true);
    EXPECT_TRUE(downloadNow(fine));
    EXPECT_EQ(syncedFiles(), QStringList{*textColumn(fine, "content_hash") + QStringLiteral("/ok.txt")});
}

TEST_F(AssetsOnDemandTest, AnOriginalThatDoesNotOpenIsMarkedUndecryptableAndCanBeRetried)
{
    startEngine();
    const std::int64_t wrongKey = remoteImage(QStringLiteral("WRONG-KEY"), "sealed", kStartTime);
    set(wrongKey, "sync_asset_key = ?", {QByteArray(32, 'x')});
    // A corrupted asset: one byte of the ciphertext changed in the cloud.
    const std::int64_t corrupted = remoteImage(QStringLiteral("CORRUPTED"), "corrupted", kStartTime + 1);
    QByteArray damaged = *cloud.storedAsset({kAssetsZone, QStringLiteral("CORRUPTED")});
    damaged[14] = static_cast<char>(damaged[14] ^ 0x01);
    ASSERT_TRUE(cloud.putAsset({kAssetsZone, QStringLiteral("CORRUPTED")}, damaged, {}, {}));

    for (std::int64_t id : {wrongKey, corrupted}) {
        SCOPED_TRACE(id);
        lastErrors.clear();
        EXPECT_FALSE(downloadNow(id));
        EXPECT_EQ(assetState(id), 9);
        EXPECT_EQ(lastErrors,
                  std::vector<QString>{QStringLiteral("asset-download: undecryptable(old-version upload)")});
        EXPECT_FALSE(representation(id, UTI::png).has_value());
        // Still offered for download, so the user can try again.
        EXPECT_TRUE(onQueue([&] { return assets->assetDownloadable(id); }));
    }

    // With the right key the retry opens it and the mark is gone.
    set(wrongKey, "sync_asset_key = ?", {keyOf(QStringLiteral("WRONG-KEY"))});
    EXPECT_TRUE(downloadNow(wrongKey));
    EXPECT_EQ(assetState(wrongKey), 1);
    EXPECT_EQ(representation(wrongKey, UTI::png), QByteArray("sealed"));
}

TEST_F(AssetsOnDemandTest, AFailedOrMissingDownloadLeavesTheClipAsItWas)
{
    startEngine();
    const std::int64_t id = remoteImage(QStringLiteral("IMG"), "image", kStartTime);

    // The cloud failing: the engine's last error says why.
    cloud.failNext(CloudCall::getAsset,
                   {CloudErrorCode::networkFailure, QStringLiteral("connection reset"), {}});
    EXPECT_FALSE(downloadNow(id));
    EXPECT_EQ(lastErrors, std::vector<QString>{QStringLiteral("asset-download: connection reset")});
    cloud.failNext(CloudCall::fetchRecord, {CloudErrorCode::serviceUnavailable, QStringLiteral("busy"), {}});
    EXPECT_FALSE(downloadNow(id));
    EXPECT_EQ(lastErrors.back(), QStringLiteral("asset-download: busy"));
    EXPECT_EQ(assetState(id), 1);

    // Not in this cloud: only a debug line, the last error stays.
    lastErrors.clear();
    ASSERT_TRUE(cloud.deleteAsset({kAssetsZone, QStringLiteral("IMG")}));
    EXPECT_FALSE(downloadNow(id));
    EXPECT_TRUE(lastErrors.empty());
    EXPECT_EQ(debugLines, std::vector<QString>{
                              QStringLiteral("asset-download: original not in this database yet (IMG)")});
    EXPECT_EQ(assetState(id), 1);
    EXPECT_FALSE(representation(id, UTI::png).has_value());
    EXPECT_TRUE(onQueue([&] { return assets->assetDownloadable(id); }));
}

TEST_F(AssetsOnDemandTest, AnOriginalIsUploadedOnRequestAndMarkedOnlyOnceTheCloudHasIt)
{
    const std::int64_t id = imageClip({{UTI::png, "to upload"}}, kStartTime);
    makeDue(id, QStringLiteral("UP"), false);

    // Stopped: false, and the store is not even asked (the clip gets no key).
    EXPECT_FALSE(onQueue([&] { return assets->uploadOriginalNow(id); }));
    EXPECT_TRUE(isNull(id, "sync_asset_key"));

    startEngine();
    cloud.failNext(CloudCall::putAsset,
                   {CloudErrorCode::networkFailure, QStringLiteral("connection reset"), {}});
    EXPECT_FALSE(onQueue([&] { return assets->uploadOriginalNow(id); }));
    EXPECT_EQ(assetState(id), 0);
    EXPECT_EQ(pipelineErrors, std::vector<QString>{QStringLiteral("manual-upload: connection reset")});

    std::vector<double> fractions;
    EXPECT_TRUE(
        onQueue([&] { return assets->uploadOriginalNow(id, [&](double f) { fractions.push_back(f); }); }));
    EXPECT_EQ(assetState(id), 1);
    ASSERT_FALSE(fractions.empty());
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    auto sealed = cloud.storedAsset({kAssetsZone, QStringLiteral("UP")});
    ASSERT_TRUE(sealed.has_value());
    EXPECT_EQ(SyncAssetCrypto::open(*sealed, *blobColumn(id, "sync_asset_key")).value_or(QByteArray()),
              QByteArray("to upload"));

    // Uploaded already: nothing more to send.
    const int puts = cloud.callCount(CloudCall::putAsset);
    EXPECT_FALSE(onQueue([&] { return assets->uploadOriginalNow(id); }));
    EXPECT_EQ(cloud.callCount(CloudCall::putAsset), puts);

    // The store failing is the engine's last error.
    const std::int64_t other = imageClip({{UTI::png, "other"}}, kStartTime + 1);
    makeDue(other, QStringLiteral("OTHER"), false);
    refuse("UPDATE", "clip_item");
    EXPECT_FALSE(onQueue([&] { return assets->uploadOriginalNow(other); }));
    ASSERT_EQ(lastErrors.size(), 1u);
    EXPECT_TRUE(lastErrors.front().startsWith(QStringLiteral("manual-upload: ")));
}

TEST_F(AssetsOnDemandTest, DeletedClipsLoseTheirCloudAssetsAnHourLaterAndOnlyOnceTheCloudConfirms)
{
    const std::int64_t old = imageClip({{UTI::png, "old"}}, kStartTime);
    makeDue(old, QStringLiteral("OLD"));
    upload(old);
    const std::int64_t recent = imageClip({{UTI::png, "recent"}}, kStartTime + 1);
    makeDue(recent, QStringLiteral("RECENT"));
    upload(recent);
    set(old, "deleted_at = ?", {kStartTime - 3601});
    set(recent, "deleted_at = ?", {kStartTime - 60});
    const CloudAssetID oldAsset{kAssetsZone, QStringLiteral("OLD")};

    onQueue([this] { assets->reclaimDeletedAssets(); });
    EXPECT_TRUE(cloud.storedAsset(oldAsset).has_value());

    startEngine();
    cloud.setNetworkDown(true);
    onQueue([this] { assets->reclaimDeletedAssets(); });
    cloud.setNetworkDown(false);
    EXPECT_TRUE(cloud.storedAsset(oldAsset).has_value());
    EXPECT_EQ(assetState(old), 1);

    onQueue([this] { assets->reclaimDeletedAssets(); });
    EXPECT_FALSE(cloud.storedAsset(oldAsset).has_value());
    EXPECT_FALSE(cloud.storedRecord(kAssetsZone, QStringLiteral("OLD")).has_value());
    EXPECT_EQ(assetState(old), 0);
    EXPECT_TRUE(cloud.storedAsset({kAssetsZone, QStringLiteral("RECENT")}).has_value());
    EXPECT_EQ(assetState(recent), 1);
}

TEST_F(AssetsOnDemandTest, RequestsFromAnyThreadAnswerOnceAlsoWhenDroppedUnrun)
{
    const std::int64_t remote = remoteImage(QStringLiteral("REMOTE"), "remote", kStartTime);
    const std::int64_t pending = imageClip({{UTI::png, "pending"}}, kStartTime + 1);
    makeDue(pending, QStringLiteral("PENDING"));
    startEngine();

    std::vector<std::pair<const char*, bool>> answers;
    std::vector<double> fractions;
    assets->canDownload(remote, [&](bool yes) { answers.emplace_back("can download remote", yes); });
    assets->canDownload(pending, [&](bool yes) { answers.emplace_back("can download pending", yes); });
    assets->downloadOriginal(
        remote, [&](double f) { fractions.push_back(f); },
        [&](bool done) { answers.emplace_back("download", done); });
    assets->uploadOriginal(pending, {}, [&](bool done) { answers.emplace_back("upload", done); });
    // Nothing runs before the sync queue does.
    EXPECT_TRUE(answers.empty());
    executor.runAll();
    EXPECT_EQ(answers, (std::vector<std::pair<const char*, bool>>{{"can download remote", true},
                                                                  {"can download pending", false},
                                                                  {"download", true},
                                                                  {"upload", true}}));
    EXPECT_FALSE(fractions.empty());
    EXPECT_EQ(assetState(pending), 1);

    // A request still queued when the engine lets go of this object is answered false, once.
    std::vector<bool> dropped;
    makeRemoteOnly(remote);
    assets->downloadOriginal(remote, {}, [&](bool done) { dropped.push_back(done); });
    assets.reset();
    executor.runAll();
    EXPECT_EQ(dropped, std::vector<bool>{false});
    EXPECT_EQ(cloud.callCount(CloudCall::getAsset), 1);
}

TEST_F(AssetsOnDemandTest, CancellingStopsThePassAndTransfersUntilAPipelineIsAttachedAgain)
{
    const std::int64_t first = remoteImage(QStringLiteral("FIRST"), "first", kStartTime + 1);
    const std::int64_t second = remoteImage(QStringLiteral("SECOND"), "second", kStartTime);
    startEngine();

    // The engine stops while the pass downloads its first original.
    hooked.beforeGetAsset = [&](const CloudAssetID&) { assets->cancelTransfers(); };
    onQueue([this] { assets->prefetchAssets(); });
    EXPECT_EQ(cloud.callCount(CloudCall::getAsset), 1);
    EXPECT_FALSE(representation(first, UTI::png).has_value());
    EXPECT_FALSE(representation(second, UTI::png).has_value());
    EXPECT_FALSE(assets->isPrefetching());
    // A stop is no failure.
    EXPECT_TRUE(lastErrors.empty());

    hooked.beforeGetAsset = {};
    EXPECT_FALSE(downloadNow(second));
    EXPECT_EQ(cloud.callCount(CloudCall::getAsset), 1);

    startEngine();
    EXPECT_TRUE(downloadNow(second));
    EXPECT_EQ(representation(second, UTI::png), QByteArray("second"));
}

} // namespace assets_on_demand_test
} // namespace tulvo::testing
