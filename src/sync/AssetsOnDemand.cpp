#include "sync/AssetsOnDemand.h"

#include "core/SerialQueue.h"

#include <utility>

namespace tulvo {

namespace {
// Unique inner name: the library is built as a unity build.
namespace assets_on_demand_impl {

constexpr int kUploaded = 1;
constexpr int kUndecryptable = 9;
constexpr auto kFileKind = QLatin1StringView("fileURL");
constexpr auto kDefaultFileName = QLatin1StringView("file");

// Calls `done` once: with the request's answer, or with false when the request is dropped unrun
// (its queue item discarded because the owner went first).
class Completion {
public:
    explicit Completion(AssetsOnDemand::Done done) : m_done(std::move(done)) {}
    ~Completion()
    {
        if (m_done) m_done(false);
    }
    Completion(const Completion&) = delete;
    Completion& operator=(const Completion&) = delete;

    void finish(bool result)
    {
        if (auto done = std::exchange(m_done, {})) done(result);
    }

private:
    AssetsOnDemand::Done m_done;
};

} // namespace assets_on_demand_impl
} // namespace

std::int64_t AssetsOnDemand::bytesFromMB(std::int64_t megabytes)
{
    if (megabytes < 1) return 0;
    if (megabytes >= kUnlimitedFromMB) return kUnlimitedBytes;
    return megabytes * kMebibyte;
}

AssetsOnDemand::AssetsOnDemand(Deps deps) : m_deps(std::move(deps)) {}

AssetsOnDemand::~AssetsOnDemand()
{
    // A transfer under way ends at its next chunk instead of keeping the owner's end waiting.
    cancelTransfers();
    m_lifetime.end();
}

void AssetsOnDemand::setOnAssetUploadProgress(UploadProgressHandler handler)
{
    const std::lock_guard lock(m_mutex);
    m_uploadProgress = std::move(handler);
}

AssetsOnDemand::UploadProgressHandler AssetsOnDemand::assetUploadProgressHandler() const
{
    const std::lock_guard lock(m_mutex);
    return m_uploadProgress;
}

void AssetsOnDemand::downloadOriginal(std::int64_t clipID, FractionHandler progress, Done done)
{
    auto completion = std::make_shared<assets_on_demand_impl::Completion>(std::move(done));
    post([this, clipID, progress = std::move(progress), completion] {
        completion->finish(downloadAssetForItem(clipID, progress));
    });
}

void AssetsOnDemand::uploadOriginal(std::int64_t clipID, FractionHandler progress, Done done)
{
    auto completion = std::make_shared<assets_on_demand_impl::Completion>(std::move(done));
    post([this, clipID, progress = std::move(progress), completion] {
        completion->finish(uploadOriginalNow(clipID, progress));
    });
}

void AssetsOnDemand::canDownload(std::int64_t clipID, Done done)
{
    auto completion = std::make_shared<assets_on_demand_impl::Completion>(std::move(done));
    post([this, clipID, completion] { completion->finish(assetDownloadable(clipID)); });
}

void AssetsOnDemand::cancelTransfers()
{
    const std::lock_guard lock(m_mutex);
    m_stop.request_stop();
}

void AssetsOnDemand::attachPipeline(AssetPipeline* pipeline)
{
    m_pipeline = pipeline;
    if (pipeline) {
        const std::lock_guard lock(m_mutex);
        m_stop = std::stop_source();
    }
}

void AssetsOnDemand::configureAssets(std::int64_t thresholdMB, std::int64_t prefetchMB,
                                     std::int64_t fileThresholdMB)
{
    const std::int64_t previousThreshold = std::exchange(m_thresholdBytes, bytesFromMB(thresholdMB));
    const std::int64_t previousPrefetch = std::exchange(m_prefetchBytes, bytesFromMB(prefetchMB));
    const std::int64_t previousFileThreshold =
        std::exchange(m_fileThresholdBytes, bytesFromMB(fileThresholdMB));
    // A stopped engine takes the values at its next start.
    if (!m_pipeline) return;

    // Originals that were too large before may go now.
    if (m_thresholdBytes > previousThreshold) {
        post([this, threshold = m_thresholdBytes] {
            if (m_pipeline) m_pipeline->uploadPending(threshold, stopToken());
        });
    }
    if (m_fileThresholdBytes > previousFileThreshold) {
        post([this, threshold = m_fileThresholdBytes] {
            if (m_pipeline) m_pipeline->uploadPendingFiles(threshold, stopToken());
        });
    }
    if (m_prefetchBytes > previousPrefetch) post([this] { prefetchAssets(); });
}

void AssetsOnDemand::prefetchAssets()
{
    if (m_prefetchBytes < 1 || !m_pipeline || m_prefetching) return;
    m_prefetching = true;
    auto candidates = m_deps.store.assetPrefetchCandidates(kPrefetchCandidatesPerPass, m_prefetchBytes);
    if (!candidates || candidates->empty()) {
        m_prefetching = false;
        return;
    }
    auto ids = std::make_shared<const std::vector<std::int64_t>>(std::move(*candidates));
    // Each download is a queue item of its own, so the user's requests get their turn in between.
    post([this, ids] { prefetchStep(ids, 0); });
}

void AssetsOnDemand::prefetchStep(std::shared_ptr<const std::vector<std::int64_t>> candidates,
                                  std::size_t index)
{
    if (!m_pipeline || stopToken().stop_requested()) {
        finishPrefetch();
        return;
    }
    // The answer does not matter: a clip that did not come now is tried by a later pass.
    (void)downloadAssetForItem((*candidates)[index]);
    if (index + 1 >= candidates->size()) {
        finishPrefetch();
        return;
    }
    post([this, candidates = std::move(candidates), index] { prefetchStep(candidates, index + 1); });
}

void AssetsOnDemand::finishPrefetch()
{
    // A failure leaves the cache as it is until the next pass.
    (void)m_deps.store.pruneDownloadedAssetCache(kDownloadedCacheCapBytes);
    m_prefetching = false;
}

bool AssetsOnDemand::assetDownloadable(std::int64_t clipID)
{
    auto handle = m_deps.store.assetHandle(clipID);
    if (!handle || !*handle) return false;
    const int state = (*handle)->assetState;
    return state == assets_on_demand_impl::kUploaded || state == assets_on_demand_impl::kUndecryptable;
}

bool AssetsOnDemand::downloadAssetForItem(std::int64_t clipID, const FractionHandler& onProgress)
{
    namespace impl = assets_on_demand_impl;
    if (!m_pipeline) return false;
    const std::stop_token stop = stopToken();
    if (stop.stop_requested()) return false;

    auto found = m_deps.store.assetHandle(clipID);
    if (!found || !*found) return false;
    const ClipSyncStoring::SyncAssetHandle& handle = **found;
    if (handle.hasLocalContent) return true;
    if (handle.assetState != impl::kUploaded && handle.assetState != impl::kUndecryptable) return false;

    auto downloaded = m_pipeline->downloadAsset(handle.recordName, handle.assetKey, onProgress, stop);
    if (!downloaded) {
        const AssetPipeline::DownloadFailure& failure = downloaded.error();
        if (failure.undecryptable()) {
            m_deps.store.markAssetUndecryptable(clipID);
            setLastError(QStringLiteral("asset-download: undecryptable(old-version upload)"));
            return false;
        }
        if (const auto* cloud = std::get_if<CloudError>(&failure.cause)) {
            // A stop is no failure of the download.
            if (cloud->code == CloudErrorCode::operationCancelled && stop.stop_requested()) return false;
            if (cloud->code == CloudErrorCode::unknownItem) {
                debug(QStringLiteral("asset-download: original not in this database yet (%1)")
                          .arg(handle.recordName));
                return false;
            }
        }
        setLastError(QStringLiteral("asset-download: ") + failure.message());
        return false;
    }
    if (!*downloaded) {
        // The cloud holds no asset record (or no asset) of that name: the other device has not
        // uploaded it yet, or this is another cloud.
        debug(
            QStringLiteral("asset-download: original not in this database yet (%1)").arg(handle.recordName));
        return false;
    }

    const AssetPipeline::DownloadedAsset& asset = **downloaded;
    StoreResult<void> stored;
    if (asset.isArchive)
        stored = m_deps.store.storeDownloadedArchive(clipID, asset.data);
    else if (handle.kind == impl::kFileKind)
        stored = m_deps.store.storeDownloadedFile(
            clipID, asset.filename.value_or(QString(impl::kDefaultFileName)), asset.data);
    else
        stored = m_deps.store.storeDownloadedAsset(clipID, asset.uti, asset.data);
    if (!stored) {
        setLastError(QStringLiteral("asset-download: ") + stored.error().description());
        return false;
    }
    if (handle.assetState == impl::kUndecryptable) m_deps.store.restoreAssetAvailable(clipID);
    return true;
}

bool AssetsOnDemand::uploadOriginalNow(std::int64_t clipID, const FractionHandler& onProgress)
{
    if (!m_pipeline) return false;
    const std::stop_token stop = stopToken();
    if (stop.stop_requested()) return false;

    auto upload = m_deps.store.manualAssetUpload(clipID);
    if (!upload) {
        setLastError(QStringLiteral("manual-upload: ") + upload.error().description());
        return false;
    }
    if (!*upload) return false;
    // The pipeline reports its own failures.
    if (!m_pipeline->uploadOne(**upload, onProgress, stop)) return false;
    // The cloud holds it either way; a clip not marked goes up again with the next round.
    (void)m_deps.store.markAssetsUploaded({clipID});
    return true;
}

void AssetsOnDemand::reclaimDeletedAssets()
{
    if (!m_pipeline) return;
    auto names = m_deps.store.deletedAssetRecordsToReclaim(kDeletedAssetAgeSeconds);
    if (!names || names->empty()) return;
    if (!m_pipeline->deleteAssets(*names)) return;
    // Names not marked come back at the next pass.
    (void)m_deps.store.markDeletedAssetsReclaimed(*names);
}

void AssetsOnDemand::post(std::function<void()> work)
{
    m_deps.queue.async(m_lifetime, std::move(work));
}

std::stop_token AssetsOnDemand::stopToken() const
{
    const std::lock_guard lock(m_mutex);
    return m_stop.get_token();
}

void AssetsOnDemand::setLastError(const QString& text)
{
    if (m_deps.setLastError) m_deps.setLastError(text);
}

void AssetsOnDemand::debug(const QString& text)
{
    if (m_deps.debugLine) m_deps.debugLine(text);
}

} // namespace tulvo
